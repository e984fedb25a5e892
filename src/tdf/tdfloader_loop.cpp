// Loops, threads, time, heap, triggers and new traces. (Not read yet: reported as unknown
// statements.)
#include "tdfloader.h"

#include <QCoreApplication>

// The iteration count is not read and OpenMessages::loopStarted is not called, so nothing here
// repeats the body.
void TDFLoader::statementLS(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

// Reported by itself, without a look at whether an LS line came before.
void TDFLoader::statementLE(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

// The thread number, state and priority that TDFThreadInfo::write puts on the line stay unread,
// and the running thread does not change.
void TDFLoader::statementTI(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementTM(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementTS(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementTU(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementHS(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementET(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementGA(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementGS(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

// Only reports: the selected block, the bindings in traceIds and the pending style and link all
// stay as they were.
void TDFLoader::statementNT(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}
