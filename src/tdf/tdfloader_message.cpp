// Lifelines, messages and returns. (Not read yet: reported as unknown statements.)
#include "tdfloader.h"

#include <QCoreApplication>

// The lifeline number is not read, so no current lifeline is set for the statements that follow.
void TDFLoader::statementCI(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementNI(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementMC(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

// No message object is made and OpenMessages::open is not called, so this line leaves nothing for
// a return to close.
void TDFLoader::statementME(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementMR(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

// The lifeline named on the line is neither looked up nor changed.
void TDFLoader::statementDI(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementDA(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}
