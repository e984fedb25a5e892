/*
 * Opens, restarts and commits the file for a program's result, and turns each failure into a
 * message that ends the run. OutputFile keeps the name for messages and leaves the writing to
 * FileTraceOutput; callers write through stream() and finish with commit(), which puts the result
 * in place. The functions after the class work on names alone and compare files by device and
 * inode, so a run can call them without an OutputFile.
 */
#include "outputfile.h"

#include "console.h"
#include "outofmemory.h"
#include "traceinput.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Goes by the name alone: /dev/stdout does not match and is opened like any other name.
bool isStandardOutput(const QString& name) {
    return name == QLatin1String(standardStream);
}

// The output's name in messages: "<stdout>" for the standard output.
QString outputName(const QString& name) {
    return isStandardOutput(name) ? QStringLiteral("<stdout>") : name;
}

} // namespace

OutputFile::OutputFile(const QString& given) : name_(outputName(given)) {
    const QString& name = name_;
    // Opened by the given name, since for "-" name_ already holds the text "<stdout>".
    const bool opened =
        isStandardOutput(given) ? output_.openStandardOutput() : output_.open(given);
    // A reader that goes away (head) makes the write fail with EPIPE, which is reported,
    // instead of a signal that would end the run without a word.
    if (!output_.replacing())
        std::signal(SIGPIPE, SIG_IGN);
    if (!opened) {
        QString text = QCoreApplication::translate(
                           "Error", "tracomp:Error: can't open file \"%1\" for writing.\n",
                           "%1 is a file name")
                           .arg(name) +
                       systemReason(name, output_.errorString());
        // The file itself could have been written in place: say why it was not.
        const QFileInfo existing(name);
        // A file that does not exist yet or is write-protected gets only the system's reason, as
        // the advice to write in place would not help there.
        if (output_.replacing() && existing.exists() && existing.isWritable())
            text += QCoreApplication::translate(
                        "Error",
                        "tracomp:%1: the file is only ever replaced by a complete new one, "
                        "which its folder cannot take; it was left as it was (-o /dev/stdout > "
                        "%1 writes it in place)\n",
                        "%1 is a file name")
                        .arg(name);
        failRun(text);
    }
}

// The file is opened first, so a failure to open is reported without a "writing" line before it.
OutputFile::OutputFile(const QString& name, bool verbose) : OutputFile(name) {
    announce(verbose);
}

void OutputFile::announce(bool verbose) {
    // Set whether verbose or not; only the message after it depends on that.
    setOutOfMemoryMessage(
        QCoreApplication::translate("Error", "tracomp:Error: out of memory while writing \"%1\".\n",
                                    "%1 is a file name")
            .arg(name_));
    verboseMessage(verbose, QCoreApplication::translate("Verbose Mode", "writing \"%1\" ...\n",
                                                        "%1 is a file name")
                                .arg(name_));
}

void OutputFile::restart() {
    if (!output_.restart())
        failWriting();
}

void OutputFile::commit() {
    if (!output_.commit())
        failWriting();
}

// Called straight after a failed restart or commit, while output_ still gives the reason for that
// failure.
void OutputFile::failWriting() {
    failRun(QCoreApplication::translate("Error", "tracomp:Error: can't write file \"%1\": %2\n",
                                        "%1 is a file name, %2 the reason given by the system")
                .arg(name_, output_.errorString()));
}

bool writesToStandardOutput(const QByteArray& output) {
    if (output.isNull())
        return false;
    if (output == standardStream)
        return true;
    // /dev/stdout, /proc/self/fd/1 or the file the standard output was sent to.
    struct stat target;
    struct stat standardOutput;
    // An inode number is unique only within its device, so both are compared. A name that does not
    // exist yet makes stat fail and gives false: the standard output cannot already lead to it.
    return stat(output.constData(), &target) == 0 && fstat(STDOUT_FILENO, &standardOutput) == 0 &&
           target.st_dev == standardOutput.st_dev && target.st_ino == standardOutput.st_ino;
}

void keepStandardOutputForResult(const QByteArray& output) {
    if (writesToStandardOutput(output))
        sendConsoleOutToErr();
}

void refuseInputAsOutput(const QString& output, const std::vector<QString>& inputs) {
    struct stat target;
    // Only a regular file holds data that writing it would lose.
    if (stat(output.toLocal8Bit().constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return;
    for (const QString& input : inputs) {
        struct stat status;
        // An input that stat cannot find matches nothing and is passed over. On a match the
        // message gives both names, which may differ for one file.
        if (stat(input.toLocal8Bit().constData(), &status) == 0 && status.st_dev == target.st_dev &&
            status.st_ino == target.st_ino)
            failRun(QCoreApplication::translate(
                        "Error",
                        "tracomp:Error: the output file \"%1\" is the input file \"%2\"; "
                        "nothing was written.\n",
                        "%1 is the output file name, %2 the input file name")
                        .arg(output, input));
    }
}
