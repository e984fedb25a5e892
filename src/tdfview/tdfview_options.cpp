// Parsing the command line of tdfview: one state per word that an option waits for.
//
// The shared words and file names give the messages of tracomp byte for byte, so the same
// catalogue entries translate them; only the words of the diagram have texts of their own.
#include "tdfview_options.h"

#include "korvident.h"

#include "console.h"
#include "exit.h"
#include "version.h"

#include <QCoreApplication>

#include <limits>

namespace {

// Turns the command line, one word per call of parseArgument, into the fields that tell what to
// draw and where to write it. The state in expected links the calls: an option that takes a value
// only sets the state, and the next word is stored as that value and puts the state back to
// OptionOrFile. A word that matches no entry of the options table goes to addFile as a file name.
// The help and version options end the run as soon as they are met, while checkArguments looks at
// the words together, so it belongs after the last of them.
enum NextWord {
    OptionOrFile = 0,
    OutputFile = 1,
    Format = 2,
    FromEvent = 3,
    EventCount = 4,
    OptionFile = 5
};

// Used for the words quoted in error messages only; outputFile keeps the bytes of the command line
// as they came.
QString fileName(const QByteArray& word) {
    return QString::fromLocal8Bit(word);
}

// Scoped, because Format and OptionFile are also states of NextWord in the same namespace, and two
// unscoped enums could not both declare them.
enum class Option {
    Output,
    Format,
    From,
    Count,
    Help,
    Verbose,
    VerboseProgress,
    OptionFile,
    Version,
    LongHelp,
    LongVersion
};

// The options, in the order a word is compared with them.
const OptionWord<Option> options[] = {
    {"-o", Option::Output},
    {"-f", Option::Format},
    {"--from", Option::From},
    {"--count", Option::Count},
    {"-h", Option::Help},
    {"-v", Option::Verbose},
    {"-vb", Option::VerboseProgress},
    {"-fopt", Option::OptionFile},
    {"-version", Option::Version},
    {"--help", Option::LongHelp},
    {"--version", Option::LongVersion},
};

} // namespace

TdfviewOptions::TdfviewOptions(const char* programName) : InputFileOptions(programName) {}

// Built from the same table that parseArgument searches, so a new entry there shows up here
// without further work.
std::vector<QByteArray> TdfviewOptions::optionWords() {
    return wordsOf(options);
}

// For "--count 50" the first call sets expected to EventCount, and the second stores 50, sets
// countGiven and returns to OptionOrFile. A word taken as a value is not compared with the
// options, so "-o -v" names the output file "-v". When an option is repeated, the later value
// replaces the earlier one.
void TdfviewOptions::parseArgument(const QByteArray& word) {
    switch (expected) {
    case OptionOrFile: {
        const OptionWord<Option>* found = findOption(options, word);
        if (!found)
            return addFile(word);
        switch (found->option) {
        case Option::Output:
            expected = OutputFile;
            return;
        case Option::Format:
            expected = Format;
            return;
        case Option::From:
            expected = FromEvent;
            return;
        case Option::Count:
            expected = EventCount;
            return;
        case Option::Help:
            usage();
            return;
        case Option::Verbose:
            verbose = true;
            return;
        case Option::VerboseProgress:
            verbose = true;
            progress = true;
            return;
        case Option::OptionFile:
            expected = OptionFile;
            return;
        // There is no return after exitRun in this case and the next two: they rely on it leaving
        // the function, or -version would run on into the --help text. The older single-dash form
        // ends with status 1, the double-dash form with 0.
        case Option::Version:
            printVersion(viewerTitle());
            exitRun(1);
        case Option::LongHelp:
            writeUsage(consoleOut());
            exitRun(0);
        case Option::LongVersion:
            writeVersion(consoleOut(), viewerTitle());
            exitRun(0);
        }
        return;
    }
    case OutputFile:
        outputFile = word;
        expected = OptionOrFile;
        return;
    case Format:
        // The comparison is exact and case-sensitive, so "SVG" is refused.
        if (word == "svg")
            format = DiagramFormat::Svg;
        else if (word == "plantuml")
            format = DiagramFormat::PlantUml;
        else if (word == "mermaid")
            format = DiagramFormat::Mermaid;
        else
            fail(QCoreApplication::translate(
                     "Error", "Error: unknown diagram format \"%1\" (svg, plantuml or mermaid)\n",
                     "%1 is the word given after -f")
                     .arg(fileName(word)));
        expected = OptionOrFile;
        return;
    case FromEvent:
        from = eventNumber(word, "--from");
        expected = OptionOrFile;
        return;
    case EventCount:
        count = eventNumber(word, "--count");
        // Zero is also the value count has when the option is absent, so countGiven, not count,
        // tells the two apart.
        if (count == 0)
            fail(QCoreApplication::translate("Error", "Error: --count needs at least one event\n"));
        countGiven = true;
        expected = OptionOrFile;
        return;
    case OptionFile:
        // The state is put back before the file is read, so that a word reaching parseArgument
        // during the read is taken as an option or a file and not as the name of another option
        // file.
        expected = OptionOrFile;
        readOptionFile(word);
        return;
    // Reached only when expected holds a value that none of the cases above covers.
    default:
        reportUnknownState();
        return;
    }
}

// Decimal digits only: a number that is cut short or wraps around would draw another part of
// the trace than the one asked for.
uint64_t TdfviewOptions::eventNumber(const QByteArray& word, const char* option) {
    uint64_t value = 0;
    // An empty word never enters the loop, so it has to be ruled out here or it would count as 0.
    bool valid = !word.isEmpty();
    for (char c : word) {
        // A character below '0' gives a negative difference that wraps to a huge unsigned value,
        // so the single test digit > 9 refuses characters on both sides of the digits, a sign or a
        // blank included.
        const unsigned digit = static_cast<unsigned char>(c) - '0';
        // Tests before multiplying that value * 10 + digit still fits. The largest number is
        // 18446744073709551615: with value 1844674407370955161, a next digit 5 gives a bound of
        // 1844674407370955161 and passes, while 6 lowers the bound to 1844674407370955160 and is
        // refused.
        if (digit > 9 || value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            valid = false;
            break;
        }
        value = value * 10 + digit;
    }
    if (!valid)
        fail(QCoreApplication::translate("Error",
                                         "Error: %1 needs a whole number of events, not \"%2\"\n",
                                         "%1 is an option (--from or --count), %2 the word given")
                 .arg(QString::fromLatin1(option), fileName(word)));
    return value;
}

void TdfviewOptions::checkArguments() {
    checkInputFiles();
    // Null means that no -o was taken; the name "-" for the standard output passes this test like
    // any other.
    if (outputFile.isNull())
        fail(QCoreApplication::translate("Error", "Error: diagram file must be defined (-o).\n"));
}

// Declared noreturn, which holds only as long as exitRun does not return.
void TdfviewOptions::usage() {
    writeUsage(consoleErr());
    exitRun(1);
}

// The caller picks the stream: standard error for -h, standard output for --help. The text is not
// generated from the options table, so a new option needs a line here as well. Each passage is
// looked up in the catalogue by its English wording, so changing a string here loses its
// translation until the catalogue has the new one.
void TdfviewOptions::writeUsage(std::ostream& err) const {
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage",
                            "Usage: tdfview [<file>] -o diagram.svg [-f svg|plantuml|mermaid] "
                            "[--from N] [--count M] [-h] [-v] [-vb] [-fopt <file>] [-version] "
                            "[--help] [--version]\n",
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
    writeLocal8Bit(
        err, QCoreApplication::translate("Usage", " -o diagram.svg: set the diagram file name.\n"));
    writeLocal8Bit(err,
                   QCoreApplication::translate(
                       "Usage",
                       "        -o - writes to the standard output, and every other text to\n"
                       "        the standard error; diagram.svg.gz, .zst or .xz is compressed.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " -f svg|plantuml|mermaid: set the diagram format "
                                     "(default:svg).\n"));
    writeLocal8Bit(
        err, QCoreApplication::translate("Usage", " --from N: first event to draw, counted from 0 "
                                                  "(default:0).\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " --count M: number of events to draw (default:up to the "
                                     "end of the trace).\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -v: verbose mode.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage",
                            " -vb: verbose including progress bar printing (useful for big file,\n"
                            "      but might be ugly in case of read errors).\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " -fopt <file>: get options from given text file.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -h: print help usage.\n"));
    writeLocal8Bit(err, QCoreApplication::translate("Usage", " -version: print version number.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " --help: print help usage on the standard output.\n"));
    writeLocal8Bit(err, QCoreApplication::translate(
                            "Usage", " --version: print version number on the standard output.\n"));
    err << "\n";
    writeVersion(err, viewerTitle());
}
