/*
 * Turns the command line of tracomp into the public fields of TracompOptions, one word per call.
 * The state opt_is remembers between calls what the next word means: an option that needs a value
 * only changes the state, and the following call uses the value and returns to OptionOrFile. Words
 * that match no option go to addFile. The usage and version requests print to the error stream and
 * end the run.
 */
#include "tracomp_options.h"

#include "console.h"
#include "exit.h"
#include "korvident.h"

#include <QCoreApplication>

#include <cstdlib>

#ifndef TRACOMP_VERSION
#error "TRACOMP_VERSION must come from the build"
#endif

namespace {

enum NextWord { OptionOrFile = 0, OutputFile = 1, PatternLength = 2, OptionFile = 3 };

} // namespace

TracompOptions::TracompOptions(const char* programName) : InputFileOptions(programName) {}

// For "-l 50" the first call sets PatternLength and the second stores 50 in maxPatternLength.
// Options match as whole words and by case, so "-l50" is not split but goes to addFile.
void TracompOptions::parseArgument(const QByteArray& word) {
    switch (opt_is) {
    case OptionOrFile:
        if (word == "-o") {
            opt_is = OutputFile;
        } else if (word == "-h") {
            usage();
        } else if (word == "-C") {
            compact = true;
        } else if (word == "-v") {
            verbose = true;
        } else if (word == "-vb") {
            verbose = true;
            progress = true;
        } else if (word == "-l") {
            opt_is = PatternLength;
        } else if (word == "-fopt") {
            opt_is = OptionFile;
        } else if (word == "-version") {
            printVersion();
            exitRun(1);
        } else {
            addFile(word);
        }
        return;
    case OutputFile:
        // Taken as it comes, even when it looks like an option: after -o, the word "-v" becomes
        // the file name.
        outputFile = word;
        opt_is = OptionOrFile;
        return;
    case PatternLength:
        maxPatternLength = std::atoi(word.constData());
        opt_is = OptionOrFile;
        return;
    case OptionFile:
        // The state is reset before the file is read, not afterwards as in the cases above, so
        // readOptionFile starts from OptionOrFile and a state it leaves behind is kept.
        opt_is = OptionOrFile;
        readOptionFile(word);
        return;
    default:
        reportUnknownState();
        return;
    }
}

void TracompOptions::checkArguments() {
    checkInputFiles();
}

void TracompOptions::usage() {
    std::ostream& err = consoleErr();
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage",
                            "Usage: tracomp [<file>] [-o file.tdf] [-h] [-C] [-l #] [-v] "
                            "[-fopt <file>]\n",
                            "command line description"));
    err << "\n";
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage", " <file>: tcf, tsf or tdf file depending on file extension.\n"));
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage", " -o file.tdf: set the generated file name (default:no output)\n"));
    // The default is spelled out in the text and has to be kept in step with the initial value of
    // maxPatternLength.
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage", " -l #:set maximum loop pattern length (default:100 objects)\n"));
    writeLocal8Bit(
        err, QCoreApplication::translate("Usage", " -C: compact tdf only (no loop detection).\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -v: verbose mode.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage",
                            " -vb: verbose including progress bar printing (useful for big file,\n"
                            "      but might be ugly in case of read errors).\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " -fopt <file>: get options from given text file.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -h: print help usage.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -version: print version number.\n"));
    err << "\n";
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", "Caution: loop detection loose tdf time information.\n"));
    err << "\n";
    printVersion();
    exitRun(1);
}

// A null tool selects toolTitle(), while an empty string that is not null is printed as given. All
// five values go into one arg call, which replaces the markers in a single pass, so a percent sign
// inside a title is not taken for a marker.
void printVersion(const QString& tool) {
    writeLocal8Bit(consoleErr(),
                   QCoreApplication::translate("tracomp", "\n%1 %2 %3\n%4 %5\n")
                       .arg(productTitle(), tool.isNull() ? toolTitle() : tool,
                            QString(TRACOMP_VERSION), legalNoticeFirst(), legalNoticeSecond()));
}
