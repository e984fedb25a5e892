/*
 * Turns the words of the command line into the settings that the run reads. The parser is a small
 * state machine: parseArgument takes one word at a time, and `expected` carries over from one call
 * to the next what that word must be. An option that needs a value only changes the state, and the
 * following call stores the value and sets the state back to OptionOrFile. A word that the table
 * of options does not hold is passed on as a file. The help and version options end the run from
 * within the parsing.
 */
#include "tracomp_options.h"

#include "console.h"
#include "decimal.h"
#include "exit.h"
#include "korvident.h"
#include "loopdetection.h"
#include "version.h"

#include <QCoreApplication>

namespace {

// What the next word is taken for. The enumerators are unscoped, so they compare directly with
// `expected`; Option below is a scoped enum, which lets it reuse names such as PatternLength and
// Threads without a clash.
enum NextWord {
    OptionOrFile = 0,
    OutputFile = 1,
    PatternLength = 2,
    OptionFile = 3,
    Threads = 4,
    StatsFile = 5
};

// One value for each action, not for each spelling: -j and --threads share Threads, and -t and
// --time share Time. A new option needs a value here, a row in the table and a case in
// parseArgument.
enum class Option {
    Output,
    Help,
    Compact,
    Verbose,
    VerboseProgress,
    PatternLength,
    OptionFile,
    Version,
    Threads,
    Stats,
    LongHelp,
    LongVersion,
    Time
};

// The options, in the order a word is compared with them.
const OptionWord<Option> options[] = {
    {"-o", Option::Output},
    {"-h", Option::Help},
    {"-C", Option::Compact},
    {"-v", Option::Verbose},
    {"-vb", Option::VerboseProgress},
    {"-l", Option::PatternLength},
    {"-fopt", Option::OptionFile},
    {"-version", Option::Version},
    {"-j", Option::Threads},
    {"--threads", Option::Threads},
    {"--stats", Option::Stats},
    {"--help", Option::LongHelp},
    {"--version", Option::LongVersion},
    {"-t", Option::Time},
    {"--time", Option::Time},
};

} // namespace

TracompOptions::TracompOptions(const char* programName) : InputFileOptions(programName) {}

// Taken from the same table that parseArgument searches, so a new row reaches both.
std::vector<QByteArray> TracompOptions::optionWords() {
    return wordsOf(options);
}

// The state is looked at before the word, so a value may look like an option: in "-o -v" the
// second word becomes the output file name and verbose stays as it was. When an option that takes
// a value is repeated, the last value stays.
void TracompOptions::parseArgument(const QByteArray& word) {
    switch (expected) {
    case OptionOrFile: {
        const OptionWord<Option>* found = findOption(options, word);
        if (!found)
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
            // Leaves by RunExit, which runTracomp turns into the exit status; that is why no
            // return stands before the next case.
            exitRun(1);
        case Option::Threads:
            // Kept because the option has two spellings: a bad count is reported one call later,
            // and the message names the spelling that was used.
            threadsWord_ = word;
            expected = Threads;
            return;
        case Option::Stats:
            expected = StatsFile;
            return;
        case Option::LongHelp:
            // Unlike -h, which writes the same text to the standard error and ends with status 1,
            // this is a successful run with its text on the standard output.
            writeUsage(consoleOut());
            exitRun(0);
        case Option::LongVersion:
            writeVersion(consoleOut());
            exitRun(0);
        case Option::Time:
            time = true;
            return;
        }
        // Stops an option without a case above from running on into the OutputFile case, where its
        // own word would be stored as the file name.
        return;
    }
    case OutputFile:
        // Only stored here. Run::execute compares the name with the input files after the parsing,
        // since inputs may still follow -o on the command line.
        outputFile = word;
        expected = OptionOrFile;
        return;
    case PatternLength: {
        qint64 length = 0;
        // Both bounds are accepted, so 0 is a valid length while -1 is refused. The range check
        // comes before the narrowing to int below.
        if (!parseDecimal(word, 0, LoopDetection::largestPatternLength, length))
            fail(QCoreApplication::translate(
                     "Error", "Error: -l needs a whole number from 0 to %1, not \"%2\"\n",
                     "%1 is the largest loop pattern length, %2 the word given")
                     .arg(QString::number(LoopDetection::largestPatternLength),
                          QString::fromLocal8Bit(word)));
        maxPatternLength = static_cast<int>(length);
        expected = OptionOrFile;
        return;
    }
    case Threads: {
        qint64 count = 0;
        // The lower bound is 1, so "-j 0" is an error and not a way to ask for the default.
        if (!parseDecimal(word, 1, maxThreads, count))
            fail(QCoreApplication::translate(
                     "Error", "Error: %1 needs a number of threads from 1 to %2, not \"%3\"\n",
                     "%1 is the option given (-j or --threads), %2 the largest number of "
                     "threads, %3 the word given")
                     .arg(QString::fromLatin1(threadsWord_), QString::number(maxThreads),
                          QString::fromLocal8Bit(word)));
        threads = static_cast<int>(count);
        expected = OptionOrFile;
        return;
    }
    case StatsFile:
        statsFile = word;
        expected = OptionOrFile;
        return;
    case OptionFile:
        // Set back before the call, where the other cases do it after storing their value: a state
        // set while the option file is being read is then not overwritten here, and that reading
        // does not start in the OptionFile state.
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
    writeUsage(consoleErr());
    exitRun(1);
}

// Serves both help options, so the stream may be the standard output despite the parameter's name.
// Each source text is also the key by which Qt finds its translation: changing a character, even a
// space, loses the translated text until the catalogues follow. The defaults are written out in
// the texts, so a changed default has to be changed here too.
void TracompOptions::writeUsage(std::ostream& err) const {
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage",
                            "Usage: tracomp [<file>] [-o file.tdf] [-h] [-C] [-l #] [-v] [-vb] "
                            "[-fopt <file>] [-version] [-t|--time] [-j N] [--threads N] "
                            "[--stats <file>] [--help] [--version]\n",
                            "command line description"));
    err << "\n";
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage", " <file>: tcf, tsf or tdf file depending on file extension.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage",
                            "        .tsf and .tdf files may be compressed (.gz, .zst, .xz); the\n"
                            "        tdf file may be - (the standard input) or a pipe such as\n"
                            "        <(zstd -dc trace.tdf.zst).\n"));
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage", " -o file.tdf: set the generated file name (default:no output)\n"));
    writeLocal8Bit(
        err, QCoreApplication::translate(
                 "Usage", "        -o - writes to the standard output, and every other text to\n"
                          "        the standard error; file.tdf.gz, .zst or .xz is compressed.\n"));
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
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " -j N: run on N threads at most (default:as many as make "
                                     "the run faster;\n      the output is the same).\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " --threads N: the same as -j N.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " --stats <file>: write a summary of the run as JSON.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -h: print help usage.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -version: print version number.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " --help: print help usage on the standard output.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " --version: print version number on the standard output.\n"));
    err << "\n";
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", "Caution: loop detection loose tdf time information.\n"));
    err << "\n";
    writeVersion(err);
}
