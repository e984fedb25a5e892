#include "outputfile.h"

#include "outofmemory.h"
#include "traceinput.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/stat.h>

OutputFile::OutputFile(const QString& name, bool verbose) : name_(name) {
    setOutOfMemoryMessage(
        QCoreApplication::translate("Error", "tracomp:Error: out of memory while writing \"%1\".\n",
                                    "%1 is a file name")
            .arg(name));
    if (!output_.open(name)) {
        QString text = QCoreApplication::translate(
                           "Error", "tracomp:Error: can't open file \"%1\" for writing.\n",
                           "%1 is a file name")
                           .arg(name) +
                       systemReason(name, output_.errorString());
        // The file itself could have been written in place: say why it was not.
        const QFileInfo existing(name);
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
    verboseMessage(verbose, QCoreApplication::translate("Verbose Mode", "writing \"%1\" ...\n",
                                                        "%1 is a file name")
                                .arg(name));
}

void OutputFile::commit() {
    if (!output_.commit())
        failRun(QCoreApplication::translate("Error", "tracomp:Error: can't write file \"%1\": %2\n",
                                            "%1 is a file name, %2 the reason given by the system")
                    .arg(name_, output_.errorString()));
}

void refuseInputAsOutput(const QString& output, const std::vector<QString>& inputs) {
    struct stat target;
    // Only a regular file holds data that writing it would lose.
    if (stat(output.toLocal8Bit().constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return;
    for (const QString& input : inputs) {
        struct stat status;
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
