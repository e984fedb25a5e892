#include "inputoptions.h"

#include "compression.h"

#include <QCoreApplication>

#include <sys/stat.h>

namespace {

bool endsWithCaseless(const QByteArray& word, const char* suffix) {
    return word.right(4).toLower() == QByteArray(suffix);
}

// A pipe, a device or a socket, such as the /dev/fd/63 of a process substitution, or a
// descriptor's name (/dev/stdin, /proc/self/fd/0) whatever it leads to: a stream that can only
// be the dynamic trace, whatever its name.
bool isStream(const QByteArray& word) {
    if (word.startsWith("/dev/") || word.startsWith("/proc/"))
        return true;
    struct stat status;
    return stat(word.constData(), &status) == 0 && !S_ISREG(status.st_mode) &&
           !S_ISDIR(status.st_mode);
}

QString fileName(const QByteArray& word) {
    return QString::fromLocal8Bit(word);
}

} // namespace

void InputFileOptions::addFile(const QByteArray& word) {
    if (word == "-")
        return setDynamicTrace(word);
    if (word.size() < 5) {
        failUnknownOption(word);
        fail(QCoreApplication::translate("Error", "unknown file type \"%1\"\n",
                                         "%1 is the file name")
                 .arg(fileName(word)));
    }
    // Traces are read compressed too: trace.tdf.zst is a dynamic trace.
    const QString name = fileName(word);
    const bool compressed = compressionOfName(name) != Compression::None;
    const QByteArray kind = compressed ? withoutCompressionSuffix(name).toLocal8Bit() : word;
    if (!compressed && endsWithCaseless(word, ".tcf")) {
        if (!tcfFile.isNull())
            fail(QCoreApplication::translate("Error", "Error: TCF file name already defined\n"));
        tcfFile = word;
    } else if (endsWithCaseless(kind, ".tdf")) {
        setDynamicTrace(word);
    } else if (endsWithCaseless(kind, ".tsf")) {
        tsfFiles.push_back(word);
    } else if (isStream(word)) {
        setDynamicTrace(word);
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

void InputFileOptions::setDynamicTrace(const QByteArray& word) {
    if (!tdfFile.isNull())
        fail(QCoreApplication::translate("Error", "Error: TDF file name already defined\n"));
    tdfFile = word;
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
