/*
 * Checks how command lines and option files turn into settings, or into the message and status
 * that end a run. Most cases are table rows: parse() runs the real parser with the console
 * captured and flattens the outcome into one string, by way of dump() on success, so a row needs
 * just its words and the expected text. Word splitting, length and nesting limits are tested below
 * that level, with small subclasses of Options that record words instead of interpreting them.
 * Cases that depend on what is on disk create their files in a temporary folder.
 */
#include "console.h"
#include "exit.h"
#include "tracomp_options.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Writes the settings in a fixed order, whatever the order on the command line. Options left at
// their defaults are omitted, except the pattern length, which is printed even when it is the
// default 100. A new setting has to be added here before the tables can see it.
std::string dump(const TracompOptions& options) {
    std::string text =
        "tcf=" + options.tcfFile.toStdString() + " tdf=" + options.tdfFile.toStdString() + " tsf=";
    // The comma follows each name, the last one too, so two files read "b.tsf,d.tsf,".
    for (const QByteArray& name : options.tsfFiles)
        text += name.toStdString() + ",";
    // The test is for null, not for empty: a name that was given but is empty would still show up
    // as " o=".
    if (!options.outputFile.isNull())
        text += " o=" + options.outputFile.toStdString();
    text += " l=" + std::to_string(options.maxPatternLength);
    if (options.verbose)
        text += " v";
    if (options.progress)
        text += " vb";
    if (options.compact)
        text += " C";
    // 0 stands for no thread count given; the option itself accepts 1 to 1024.
    if (options.threads != 0)
        text += " j=" + std::to_string(options.threads);
    if (!options.statsFile.isNull())
        text += " stats=" + options.statsFile.toStdString();
    return text;
}

// Parses the words and gives the settings, or the message and status of a run that ended.
std::string parse(std::vector<std::string> words) {
    // The parser gets an argv like that of main, with the program name first.
    words.insert(words.begin(), "tracomp");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    std::ostringstream out, err;
    // The capture has to be in place before the parser runs, since both the error messages and the
    // help text are compared as strings.
    ConsoleCapture capture(out, err);
    TracompOptions options("tracomp");
    try {
        options.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const RunExit& exit) {
        // Text from the standard output is marked "out: " and added only if there is some, so a
        // row also pins down which stream a message went to.
        return "exit " + std::to_string(exit.status) + ": " + err.str() +
               (out.str().empty() ? "" : "out: " + out.str());
    }
    // Whatever a successful parse wrote to the error stream is appended, so an unexpected warning
    // makes the row fail.
    return dump(options) + err.str();
}

// expected is the full text from parse(), or one of the words "usage", "help" and "version", for
// which the test compares just the beginning of the result.
struct OptionCase {
    std::vector<std::string> words;
    std::string expected;
};

// Some rows rest on order or on a boundary. A word ending in .tsf is a file even with a leading
// dash, and -o takes the next word whatever it looks like, so "-o -v" names a file and does not
// turn on verbose. A repeated -o keeps the last name, while repeated .tsf files are all kept in
// order. 2147483648 is one above the largest int, and 18446744073709551617 is 2^64 + 1, which
// would come out as 1 if the conversion wrapped around at 64 bits.
const OptionCase optionCases[] = {
    {{"a.tcf", "b.tsf", "c.tdf"}, "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=100"},
    {{"a.tcf", "b.tsf", "b.tsf", "TRACE.TDF", "-x.tsf"},
     "tcf=a.tcf tdf=TRACE.TDF tsf=b.tsf,b.tsf,-x.tsf, l=100"},
    {{"-vb", "-v", "a.tcf", "b.tsf", "c.tdf"}, "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=100 v vb"},
    {{"-o", "-v", "a.tcf", "b.tsf", "c.tdf"}, "tcf=a.tcf tdf=c.tdf tsf=b.tsf, o=-v l=100"},
    {{"-o", "a.tdf", "-o", "b.tdf", "-C", "x.tcf", "y.tsf", "z.tdf"},
     "tcf=x.tcf tdf=z.tdf tsf=y.tsf, o=b.tdf l=100 C"},
    // -l takes a sign and digits, from 0 to the largest int, and nothing else.
    {{"-l", "+12", "a.tcf", "b.tsf", "c.tdf"}, "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=12"},
    {{"-l", "-0", "a.tcf", "b.tsf", "c.tdf"}, "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=0"},
    {{"-l", "007", "a.tcf", "b.tsf", "c.tdf"}, "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=7"},
    {{"-l", "2147483647", "a.tcf", "b.tsf", "c.tdf"},
     "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=2147483647"},
    {{"-l", "0x20"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \"0x20\"\n"},
    {{"-l", "25abc"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \"25abc\"\n"},
    {{"-l", "abc"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \"abc\"\n"},
    {{"-l", " 7"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \" 7\"\n"},
    {{"-l", "-1"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \"-1\"\n"},
    {{"-l", "+"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \"+\"\n"},
    {{"-l", ""}, "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \"\"\n"},
    {{"-l", "2147483648"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not \"2147483648\"\n"},
    {{"-l", "18446744073709551617"},
     "exit 1: tracomp:Error: -l needs a whole number from 0 to 2147483647, not "
     "\"18446744073709551617\"\n"},
    // -j and --threads, from 1 to 1024.
    {{"-j", "1", "--stats", "s.json", "a.tcf", "b.tsf", "c.tdf"},
     "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=100 j=1 stats=s.json"},
    {{"--threads", "+1024", "a.tcf", "b.tsf", "c.tdf"},
     "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=100 j=1024"},
    {{"-j", "0"},
     "exit 1: tracomp:Error: -j needs a number of threads from 1 to 1024, not \"0\"\n"},
    {{"--threads", "1025"},
     "exit 1: tracomp:Error: --threads needs a number of threads from 1 to 1024, not \"1025\"\n"},
    {{"-j", "2x"},
     "exit 1: tracomp:Error: -j needs a number of threads from 1 to 1024, not \"2x\"\n"},
    {{"a.tcf", "b.tsf", "c.tdf", "--stats"},
     "exit 1: tracomp:Error: missing argument for last option\n"},
    {{"a.tcf", "b.tsf", "c.tdf", "-l"},
     "exit 1: tracomp:Error: missing argument for last option\n"},
    {{"b.tsf", "c.tdf"}, "exit 1: tracomp:Error: TCF file must be defined.\n"},
    {{"a.tcf", "c.tdf"}, "exit 1: tracomp:Error: TSF file(s) must be defined.\n"},
    {{"a.tcf", "b.tsf"}, "exit 1: tracomp:Error: TDF file must be defined.\n"},
    {{"a.tcf", "b.TCF"}, "exit 1: tracomp:Error: TCF file name already defined\n"},
    {{"a.tdf", "b.tdf"}, "exit 1: tracomp:Error: TDF file name already defined\n"},
    {{".tsf"}, "exit 1: tracomp:unknown file type \".tsf\"\n"},
    // A word that begins with a dash and is no file is an unknown option.
    {{"-verbose"},
     "exit 1: tracomp:unknown option \"-verbose\"\nTry \"tracomp -h\" for the list of options.\n"},
    {{"a.tcf", "-V"},
     "exit 1: tracomp:unknown option \"-V\"\nTry \"tracomp -h\" for the list of options.\n"},
    {{"--stat.txt"},
     "exit 1: tracomp:unknown option \"--stat.txt\"\nTry \"tracomp -h\" for the list of "
     "options.\n"},
    {{"a.txt"}, "exit 1: tracomp:unknown file type \"a.txt\"\n"},
    {{"a.tcf", "--version", "-x"}, "version"},
    {{"a.tcf", "--help", "-x"}, "help"},
    {{"a.tcf", "-h", "-x"}, "usage"},
};

TEST(TracompOptions, CommandLines) {
    for (const OptionCase& c : optionCases) {
        const std::string result = parse(c.words);
        if (c.expected == "usage") {
            // rfind with position 0 finds the text at the very start or not at all, so this is a
            // prefix test. The short -h ends with status 1 and writes to the error stream, unlike
            // --help.
            EXPECT_EQ(result.rfind("exit 1: Usage: tracomp", 0), 0u) << result;
            continue;
        }
        // The long forms: on the standard output, status 0, and the words after them unread.
        if (c.expected == "help") {
            EXPECT_EQ(result.rfind("exit 0: out: Usage: tracomp", 0), 0u) << result;
            continue;
        }
        if (c.expected == "version") {
            // The row stops short of the version number, so a new release does not break it.
            EXPECT_EQ(result.rfind("exit 0: out: \nQuillon Trace Tools tracomp ", 0), 0u) << result;
            continue;
        }
        EXPECT_EQ(result, c.expected) << c.words.front();
    }
}

// Words of an option file handed to a recording parser.
class Recorder : public Options {
public:
    // "t" is the program name that starts the messages expected below.
    Recorder() : Options("t") {}
    // Usage and the final check do nothing, so a text without trace files is no error here.
    void usage() override {}
    void parseArgument(const QByteArray& word) override { words.push_back(word.toStdString()); }
    void checkArguments() override {}
    std::vector<std::string> words;
};

// A piece of option file text and the words it must split into, in order.
struct SplitCase {
    std::string content;
    std::vector<std::string> words;
};

// Quotes of both kinds group a word and vanish. A backslash takes the next character literally, be
// it a space, a quote, another backslash or a newline, and is dropped when nothing follows it.
// Bytes above 127 pass through unchanged, and text of nothing but white space gives no words.
const SplitCase splitCases[] = {
    {"a b\tc\r\nd", {"a", "b", "c", "d"}},
    {"\"x y\" 'z'", {"x", "y", "z"}},
    {"x\\ y \\\"q\\\" \\\\", {"x y", "\"q\"", "\\"}},
    {"a\\\nb", {"a\nb"}},
    {"\xe9t\xe9", {"\xe9t\xe9"}},
    {"  \n\n ", {}},
    {"trailing\\", {"trailing"}},
};

TEST(Options, OptionFileWords) {
    for (const SplitCase& c : splitCases) {
        // A new recorder for each case, as words pile up over calls.
        Recorder recorder;
        // The text is passed in directly; "o.opt" is just a name to go with it and no such file is
        // created.
        recorder.readOptionText(QByteArray::fromStdString(c.content), "o.opt");
        EXPECT_EQ(recorder.words, c.words) << c.content;
    }
}

TEST(Options, WordLengthLimit) {
    std::ostringstream out, err;
    ConsoleCapture capture(out, err);
    Recorder recorder;
    recorder.readOptionText(QByteArray(1023, 'a'), "o.opt");
    ASSERT_EQ(recorder.words.size(), 1u);
    EXPECT_THROW(recorder.readOptionText("x\n" + QByteArray(1024, 'a'), "o.opt"), RunExit);
    EXPECT_EQ(err.str(), "t:o.opt:2::Error option too long.\n");
}

// Words of option files that name further option files.
class FileRecorder : public Recorder {
public:
    void parseArgument(const QByteArray& word) override {
        // A file name is the word after -fopt, so it arrives in a later call and the flag has to
        // carry over. It is cleared before the file is read because that file's words come back
        // through this same method; left set, the first of them would be taken for another file
        // name.
        if (nextIsFile_) {
            nextIsFile_ = false;
            readOptionFile(word);
        } else if (word == "-fopt") {
            nextIsFile_ = true;
        } else {
            words.push_back(word.toStdString());
        }
    }

private:
    bool nextIsFile_ = false;
};

// The assertions leave just this helper, not the test that called it. Opening for writing empties
// an existing file, so tests can reuse a path, and the content is flushed when the file object
// goes out of scope on return.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

// Whatever is read, in what option files hold: the words, or the message that ended the run.
std::string readOptions(const QString& first) {
    std::ostringstream out, err;
    ConsoleCapture capture(out, err);
    FileRecorder recorder;
    // The recorder may be many files deep when the limit is hit; the exception unwinds all of them
    // and leaves the message in err.
    try {
        recorder.readOptionFile(first.toLocal8Bit());
    } catch (const RunExit&) {
        return err.str();
    }
    // The number of words is enough to tell how many files were read.
    return std::to_string(recorder.words.size()) + " words";
}

// Each file of a long chain names the next; the chain stops at the limit with a message,
// long before the stack would end.
TEST(Options, OptionFilesNestToALimit) {
    QTemporaryDir dir;
    // Far beyond the limit of 200, so a reader without one would go thousands of calls deep.
    const int chain = 20000;
    for (int i = 0; i < chain; ++i)
        writeFile(dir.filePath(QString::number(i)),
                  "w -fopt " + dir.filePath(QString::number(i + 1)).toLocal8Bit());
    writeFile(dir.filePath(QString::number(chain)), "last");
    // File 0 is the first level, so file 199 is the 200th and the last that may be read. The
    // message names it because its -fopt asks for one level more.
    const std::string at =
        dir.filePath(QString::number(Options::maxOptionFileDepth - 1)).toStdString();
    EXPECT_EQ(readOptions(dir.filePath("0")),
              "t:" + at + ":1:Error: option files nest more than 200 deep\n");

    // Now file 199 ends the chain exactly at the limit: files 0 to 198 give one "w" each and this
    // one gives "last", 200 words in all.
    writeFile(dir.filePath(QString::number(Options::maxOptionFileDepth - 1)), "last");
    EXPECT_EQ(readOptions(dir.filePath("0")), "200 words");
}

TEST(Options, OptionFilesUpTo1MiB) {
    QTemporaryDir dir;
    const QString path = dir.filePath("o.opt");
    // One word padded with spaces to exactly the largest size allowed, so that the size alone
    // decides; the second write adds a single byte and must be refused.
    QByteArray content(Options::maxOptionFileSize, ' ');
    content[0] = 'w';
    writeFile(path, content);
    EXPECT_EQ(readOptions(path), "1 words");
    writeFile(path, content + " ");
    EXPECT_EQ(readOptions(path),
              "t:Error: option file \"" + path.toStdString() + "\" is larger than 1 MiB\n");
}

// In an option file the numbers are checked as on the command line, and the message names the
// file and line.
TEST(TracompOptions, NumbersInOptionFiles) {
    QTemporaryDir dir;
    const QString path = dir.filePath("o.opt");
    const std::string file = path.toStdString();
    const struct {
        QByteArray content;
        std::string expected;
    } cases[] = {
        {"a.tcf b.tsf c.tdf\n-l 7 -j 2", "tcf=a.tcf tdf=c.tdf tsf=b.tsf, l=7 j=2"},
        {"a.tcf\n-l 12abc", "exit 1: tracomp:" + file +
                                ":2:Error: -l needs a whole number from 0 to 2147483647, not "
                                "\"12abc\"\n"},
        {"\n\n--threads -3",
         "exit 1: tracomp:" + file +
             ":3:Error: --threads needs a number of threads from 1 to 1024, not \"-3\"\n"},
        {"-V", "exit 1: tracomp:" + file +
                   ":1:unknown option \"-V\"\nTry \"tracomp -h\" for the list of options.\n"},
    };
    for (const auto& c : cases) {
        writeFile(path, c.content);
        // The file is reached through -fopt on the command line, so this covers the whole way from
        // the argument to the message.
        EXPECT_EQ(parse({"-fopt", file}), c.expected) << c.content.toStdString();
    }
}

} // namespace

// Compressed traces by their name, and streams as the dynamic trace: "-", a name under /dev or
// /proc, a pipe of any name. A compressed configuration or an unknown name stays unknown.
TEST(TracompOptions, CompressedFilesAndStreams) {
    QTemporaryDir dir;
    // The pipe's name has no known ending, so it can be accepted only for what it is on disk; that
    // is why a real one is made.
    const std::string fifo = dir.filePath("trace-pipe").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The counterpart to the pipe: an ordinary file that exists but has no known ending must still
    // be refused.
    const std::string plain = dir.filePath("notes.txt").toStdString();
    QFile(QString::fromStdString(plain)).open(QIODevice::WriteOnly);
    // The compression ending is looked past to find the type, in either case of letters, so
    // c.TDF.ZST is a dynamic trace while trace.zst has no type left. A stream takes the place of
    // the one dynamic trace, so "-" after c.tdf is a second one and an error. After -o, "-" is
    // simply the output name.
    const OptionCase cases[] = {
        {{"a.tcf", "b.tsf.gz", "c.TDF.ZST", "d.tsf.xz"},
         "tcf=a.tcf tdf=c.TDF.ZST tsf=b.tsf.gz,d.tsf.xz, l=100"},
        {{"a.tcf", "b.tsf", "-", "-o", "-"}, "tcf=a.tcf tdf=- tsf=b.tsf, o=- l=100"},
        {{"a.tcf", "b.tsf", "/dev/fd/63"}, "tcf=a.tcf tdf=/dev/fd/63 tsf=b.tsf, l=100"},
        {{"a.tcf", "b.tsf", fifo}, "tcf=a.tcf tdf=" + fifo + " tsf=b.tsf, l=100"},
        {{"a.tcf", "b.tsf", "c.tdf", "-"},
         "exit 1: tracomp:Error: TDF file name already defined\n"},
        {{"a.tcf.gz"}, "exit 1: tracomp:unknown file type \"a.tcf.gz\"\n"},
        {{plain}, "exit 1: tracomp:unknown file type \"" + plain + "\"\n"},
        {{"trace.zst"}, "exit 1: tracomp:unknown file type \"trace.zst\"\n"},
    };
    for (const OptionCase& c : cases)
        EXPECT_EQ(parse(c.words), c.expected) << c.words.front();
}
