// Notes, glyphs, actions and synchronisations. (Not read yet: reported as unknown statements.)
#include "tdfloader.h"

#include <QCoreApplication>

// The parameter has no name because nothing on the line is read. A pending link or style is not
// taken here either and keeps waiting.
void TDFLoader::statementNO(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementGL(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementAC(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

// TDFAction::write puts an action with an empty text on two lines, BA and EA, so such an action is
// reported twice, once by each method.
void TDFLoader::statementBA(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementEA(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementSA(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TDFLoader::statementSY(LineCursor&) {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}
