#include "inputoptions.h"

#include <QCoreApplication>

namespace {

bool endsWithCaseless(const QByteArray& word, const char* suffix) {
    return word.right(4).toLower() == QByteArray(suffix);
}

QString fileName(const QByteArray& word) {
    return QString::fromLocal8Bit(word);
}

} // namespace

void InputFileOptions::addFile(const QByteArray& word) {
    if (word.size() < 5) {
        failUnknownOption(word);
        fail(QCoreApplication::translate("Error", "unknown file type \"%1\"\n",
                                         "%1 is the file name")
                 .arg(fileName(word)));
    }
    if (endsWithCaseless(word, ".tcf")) {
        if (!tcfFile.isNull())
            fail(QCoreApplication::translate("Error", "Error: TCF file name already defined\n"));
        tcfFile = word;
    } else if (endsWithCaseless(word, ".tdf")) {
        if (!tdfFile.isNull())
            fail(QCoreApplication::translate("Error", "Error: TDF file name already defined\n"));
        tdfFile = word;
    } else if (endsWithCaseless(word, ".tsf")) {
        tsfFiles.push_back(word);
    } else {
        failUnknownOption(word);
        fail(QCoreApplication::translate("Error", "unknown file type \"%1\"\n", "%1 is a file name")
                 .arg(fileName(word)));
    }
}

// A word that looks like an option is more likely a misspelt one than a file.
void InputFileOptions::failUnknownOption(const QByteArray& word) const {
    if (word.size() < 2 || word[0] != '-')
        return;
    fail(QCoreApplication::translate("Error",
                                     "unknown option \"%1\"\nTry \"%2 -h\" for the list of "
                                     "options.\n",
                                     "%1 is the word given, %2 the program name")
             .arg(fileName(word), QString::fromLocal8Bit(programName)));
}

void InputFileOptions::checkInputFiles() const {
    if (expected != 0)
        fail(QCoreApplication::translate("Error", "Error: missing argument for last option\n"));
    if (tcfFile.isNull())
        fail(QCoreApplication::translate("Error", "Error: TCF file must be defined.\n"));
    if (tsfFiles.empty())
        fail(QCoreApplication::translate("Error", "Error: TSF file(s) must be defined.\n"));
    if (tdfFile.isNull())
        fail(QCoreApplication::translate("Error", "Error: TDF file must be defined.\n"));
}
