#include "tracomp_options.h"

#include "console.h"
#include "exit.h"
#include "korvident.h"
#include "version.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

enum NextWord { OptionOrFile = 0, OutputFile = 1, PatternLength = 2, OptionFile = 3 };

enum class Option {
    Output,
    Help,
    Compact,
    Verbose,
    VerboseProgress,
    PatternLength,
    OptionFile,
    Version,
    Time
};

// The options, in the order a word is compared with them.
const struct {
    const char* word;
    Option option;
} options[] = {
    {"-o", Option::Output},           {"-h", Option::Help},
    {"-C", Option::Compact},          {"-v", Option::Verbose},
    {"-vb", Option::VerboseProgress}, {"-l", Option::PatternLength},
    {"-fopt", Option::OptionFile},    {"-version", Option::Version},
    {"-t", Option::Time},             {"--time", Option::Time},
};

} // namespace

TracompOptions::TracompOptions(const char* programName) : InputFileOptions(programName) {}

std::vector<QByteArray> TracompOptions::optionWords() {
    std::vector<QByteArray> words;
    for (const auto& entry : options)
        words.emplace_back(entry.word);
    return words;
}

void TracompOptions::parseArgument(const QByteArray& word) {
    switch (expected) {
    case OptionOrFile: {
        const auto found = std::find_if(std::begin(options), std::end(options),
                                        [&](const auto& entry) { return word == entry.word; });
        if (found == std::end(options))
            return addFile(word);
        switch (found->option) {
        case Option::Output:
            expected = OutputFile;
            return;
        case Option::Help:
            usage();
            return;
        case Option::Compact:
            compact = true;
            return;
        case Option::Verbose:
            verbose = true;
            return;
        case Option::VerboseProgress:
            verbose = true;
            progress = true;
            return;
        case Option::PatternLength:
            expected = PatternLength;
            return;
        case Option::OptionFile:
            expected = OptionFile;
            return;
        case Option::Version:
            printVersion();
            exitRun(1);
        case Option::Time:
            time = true;
            return;
        }
        return;
    }
    case OutputFile:
        outputFile = word;
        expected = OptionOrFile;
        return;
    case PatternLength:
        maxPatternLength = std::atoi(word.constData());
        expected = OptionOrFile;
        return;
    case OptionFile:
        expected = OptionOrFile;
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
                            "Usage: tracomp [<file>] [-o file.tdf] [-h] [-C] [-l #] [-v] [-vb] "
                            "[-fopt <file>] [-version] [-t|--time]\n",
                            "command line description"));
    err << "\n";
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage", " <file>: tcf, tsf or tdf file depending on file extension.\n"));
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage", " -o file.tdf: set the generated file name (default:no output)\n"));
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
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " -t: keep the clock: time stamps and heap sizes with -C,\n"
                                     "      loop durations in the folded trace.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " --time: the same as -t.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -h: print help usage.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -version: print version number.\n"));
    err << "\n";
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", "Caution: loop detection loose tdf time information.\n"));
    err << "\n";
    printVersion();
    exitRun(1);
}
