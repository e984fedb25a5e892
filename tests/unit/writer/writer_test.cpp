// The trace writer: number form, statement forms, block and lifeline selection, and the
// buffered output it writes through.
//
// Most cases read lines through the reader, write every object of the trace and compare the
// output; each output is also read back, which must give no diagnostic and the same output
// again. The definition blocks are those of the shared fixture, of which the cases select two:
// block 3 2000000 with static instances 20, 21 and 23 (23 with its own style), models 12, 13, 5
// and text 30; block 4 5 with static instance 22 and model 12.
#include "file_contents.h"
#include "trace_fixture.h"

#include "compression.h"
#include "definitions.h"
#include "factory.h"
#include "traceoutput.h"
#include "writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace {

using tracefixture::ReaderFixture;
using tracefixture::writeAll;

// A reader after the definition blocks, none selected, fed with lines.
std::unique_ptr<ReaderFixture> read(const std::string& lines) {
    // The reader starts with no block selected, so lines must bring their own SF before anything
    // that needs a block. The caller owns the fixture and checks diagnostics() itself, since
    // nothing is checked here.
    auto fixture = tracefixture::afterBlocks(false);
    fixture->feed(lines);
    return fixture;
}

// Every length of decimal, at both of its ends, and values with zero pairs inside.
TEST(TraceOutput, UnsignedDecimals) {
    // 4000000005 is above the signed 32-bit range and, cut into pairs 40 00 00 00 05, has three
    // zero pairs in a row; 100001 has one in the middle. Digits lost from such pairs would shorten
    // the number.
    std::vector<uint64_t> values{0, 5, 1010, 100001, 4000000005u};
    // The bound is 10^18, whose next step, 10^19, still fits 64 bits and ends the loop. With 10^19
    // as the bound, the following step would wrap round to a smaller number and the loop would go
    // on.
    for (uint64_t power = 1; power <= 1000000000000000000u; power *= 10) {
        // A power of 100 gives 99, 100 and 101: the last number of two digits and the first two of
        // three.
        values.push_back(power - 1);
        values.push_back(power);
        values.push_back(power + 1);
    }
    // The smallest number of 20 digits, added by hand because the loop stops before it. The
    // maximum below, 18446744073709551615, is the largest of that length.
    values.push_back(10000000000000000000u);
    values.push_back(std::numeric_limits<uint64_t>::max());
    for (uint64_t value : values) {
        StringTraceOutput output;
        output.writeUnsigned(value);
        EXPECT_EQ(output.text(), std::to_string(value));
    }
}

// Numbers up to 999999 are written in decimal, from 1000000 on in hexadecimal with an h behind. A
// 0 goes in front when the first hexadecimal digit is a letter, so that the text still starts with
// a digit: 1000000 is f4240 and becomes 0f4240h, while 2000000 is 1e8480 and needs no 0.
TEST(Writer, NumberForm) {
    const struct {
        uint32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {1009, "1009"},
        {90807, "90807"},
        {999999, "999999"},
        {1000000, "0f4240h"},
        {2000000, "1e8480h"},
        {10485760, "0a00000h"},
        {268435456, "10000000h"},
        {4294967295u, "0ffffffffh"},
    };
    for (const auto& c : cases) {
        StringTraceOutput output;
        TraceWriter writer(output);
        writer.writeNumber(c.value);
        EXPECT_EQ(output.text(), c.text) << c.value;
    }
}

// One row of a table: name only labels failures, lines is what the reader gets after the
// definition blocks, and output is the exact text the writer must give for the objects read.
struct OutputCase {
    const char* name;
    const char* lines;
    const char* output;
};

// The inputs select blocks under numbers such as 7 and 9, while the writer counts its own from 1
// in the order it first needs them, so a number merely passed through would fail. The full
// identification follows SF only the first time; later selections use CS with the writer's number.
// CI lines likewise appear in an output only where the writer needs them, not wherever the input
// had one.
const OutputCase cases[] = {
    {"number form of instance numbers; a block is introduced with its identification",
     "SF 7 3 2000000\nNI 20 999999\nNI 20 1000000\nNI 20 2000000\n",
     "SF 1 3 1e8480h\nNI 20 999999\nNI 20 0f4240h\nNI 20 1e8480h\n"},
    {"a block is introduced once and reselected by the writer's own number",
     "SF 7 3 2000000\nNI 20 1\nNI 21 2\nSF 9 4 5\nNI 22 3\nCS 7\nNI 21 4\n",
     "SF 1 3 1e8480h\nNI 20 1\nNI 21 2\nSF 2 4 5\nNI 22 3\nCS 1\nNI 21 4\n"},
    {"after a message its target is current: the target's message needs no CI, the first "
     "sender's does",
     "SF 7 3 2000000\nNI 20 1\nNI 21 2\nNI 21 3\nCI 1\nME 12 2\nME 13 3\nCI 1\nME 12 2\n",
     "SF 1 3 1e8480h\nNI 20 1\nNI 21 2\nNI 21 3\nCI 1\nME 12 2\nME 13 3\nCI 1\nME 12 2\n"},
    {"a note on a lifeline is followed by its CI even when current, an unattached one by CI "
     "0; a static text is written by number, with the literal that follows it",
     "SF 7 3 2000000\nNI 20 1\nNO \"a\"\nCI 1\nNO 30\nCI 0\nNO 30 \"extra\"\nCI 1\n",
     "SF 1 3 1e8480h\nNI 20 1\nNO \"a\"\nCI 1\nNO 30\nCI 0\nNO 30 \"extra\"\nCI 1\n"},
    {"empty and null texts; quotes and backslashes are escaped; a given name is written",
     "SF 7 3 2000000\nNI 20 1 \"caf\xc3\xa9 \\\"x\\\"\"\nME 12 0 \"\"\nME 12 0\nLK \"a\\\\b\"\n"
     "ME 13 0 \"q\\\"\\\\\"\n",
     "SF 1 3 1e8480h\nNI 20 1 \"caf\xc3\xa9 \\\"x\\\"\"\nME 12 0 \"\"\nME 12 0\nLK \"a\\\\b\"\n"
     "ME 13 0 \"q\\\"\\\\\"\n"},
    {"a message that created its target is written once, right before the lifeline's NI, or "
     "alone for a modeless lifeline",
     "SF 7 3 2000000\nNI 20 1\nCI 1\nME 12 7\nNI 21 7\nCI 1\nME 13 8\n",
     "SF 1 3 1e8480h\nNI 20 1\nME 12 7\nNI 21 7\nCI 1\nME 13 8\n"},
    {"call numbers in decimal; a call names its sender only when it is not current",
     "SF 7 3 2000000\nNI 20 1\nNI 21 2\nMC 2000000 12 1\nMC 3 13\nME 12 0 2000000\nCI 1\n"
     "ME 13 0 3\n",
     "SF 1 3 1e8480h\nNI 20 1\nNI 21 2\nMC 2000000 12 1\nMC 3 13\nCI 1\nME 12 0 2000000\nCI 2\n"
     "ME 13 0 3\n"},
    {"a call's message has the style given before the call, so its style is written there",
     "SF 7 3 2000000\nNI 20 1\nST 2\nMC 1 12\nST 1\nME 12 0 1\n",
     "SF 1 3 1e8480h\nNI 20 1\nST 2\nMC 1 12\nME 12 0 1\n"},
    {"a return is written as it was read, naming its model or not; a deletion names its "
     "destructor's model",
     "SF 7 3 2000000\nNI 20 1\nCI 1\nME 5 1000000\nME 12 0\nMR 12\nMR\nDI 1000000 5\n",
     "SF 1 3 1e8480h\nNI 20 1\nME 5 0f4240h\nME 12 0\nMR 12\nMR\nDI 0f4240h 5\n"},
    {"deleting the current lifeline clears it, as reading the deletion does",
     "SF 7 3 2000000\nNI 20 1\nNI 21 2\nDI 1\nME 12 0\nCI 1\nME 13 0\n",
     "SF 1 3 1e8480h\nNI 20 1\nNI 21 2\nDI 1\nME 12 0\nCI 1\nME 13 0\n"},
    {"the deleted current lifeline sends again: its CI is written",
     "SF 7 3 2000000\nNI 20 1\nDI 1\nCI 1\nME 12 0\n",
     "SF 1 3 1e8480h\nNI 20 1\nDI 1\nCI 1\nME 12 0\n"},
    {"own styles and links are written, an empty own link too (it hides the inherited one), "
     "inherited styles are not; a style before any block selects the object's block first",
     "SF 7 3 2000000\nST 2\nLK \"l\"\nNI 20 1\nLK \"\"\nNI 23 2\nSF 9 4 5\nST 1\nCI 1\nME 12 0\n",
     "LK \"l\"\nSF 1 3 1e8480h\nST 2\nNI 20 1\nLK \"\"\nNI 23 2\nCI 1\nST 1\nSF 2 4 5\nME 12 0\n"},
    {"a synchronisation of every lifeline read without a block selected is written without one, "
     "since the block's configuration decides whether the world actor takes part",
     "SF 7 3 2000000\nNI 20 1\nCS x\nSA \"all\"\nSF 7 3 2000000\nSA \"all\"\n",
     "SF 1 3 1e8480h\nNI 20 1\nSF\nSA \"all\"\nCS 1\nSA \"all\"\n"},
    {"a lifeline numbered 0 is never named by a CI, which would name none; a synchronised entry "
     "without lifeline keeps the number that named none",
     "SF 7 3 2000000\nNI 20 0\nSY \"s\" 2 0 5\nME 12 1\nCI 0\nME 13 1\n",
     "SF 1 3 1e8480h\nNI 20 0\nSY \"s\" 2 0 5\nME 12 1\nCI 0\nME 13 1\n"},
    {"a message writes its note first; the note's style before any block selects the "
     "message's block",
     "SF 7 3 2000000\nST 2\nNO \"n\"\nME 12 0\n", "SF 1 3 1e8480h\nST 2\nNO \"n\"\nME 12 0\n"},
    {"a deletion writes its note first; a delete-all deletion is written with its style",
     "SF 7 3 2000000\nNI 20 1\nNO \"bye\"\nDI 1\nNI 21 2\nST 2\nDA\n",
     "SF 1 3 1e8480h\nNI 20 1\nNO \"bye\"\nDI 1\nNI 21 2\nST 2\nDA\n"},
    {"a glyph's or note's literal after its static text is written after it",
     "SF 7 3 2000000\nNI 20 1\nGL 2 30 \"extra\"\nME 12 0\nNO 30 \"more\"\nME 12 0\n",
     "SF 1 3 1e8480h\nNI 20 1\nGL 2 30 \"extra\"\nME 12 0\nNO 30 \"more\"\nME 12 0\n"},
    {"loop statements with unsigned iterations, synchronisations, actions and triggers",
     "SF 7 3 2000000\nNI 20 1\nLS 4294967295\nSY \"s\" 1 0\nAC 30 1\nCI 0\nLE\nET\nGA\nGS\n",
     "SF 1 3 1e8480h\nNI 20 1\nLS 4294967295\nSY \"s\" 1 0\nAC 30 1\nCI 0\nLE\nET\nGA\nGS\n"},
};

// A case read, written and its output read back: the output must be the case's, and neither
// reading may give a diagnostic.
struct RoundTrip {
    // Both fixtures are kept, not just the text, because callers still compare their traces and
    // write the second one again after the helper has returned.
    std::unique_ptr<ReaderFixture> input;
    std::string output;
    std::unique_ptr<ReaderFixture> again;
};

// Uses EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
// function that returns one. So a failed check does not end the case, and the caller gets both
// fixtures set in any event.
RoundTrip writeAndReadBack(const OutputCase& c) {
    RoundTrip trip;
    trip.input = read(c.lines);
    EXPECT_EQ(trip.input->diagnostics(), "") << c.name;
    trip.output = writeAll(trip.input->loader());
    EXPECT_EQ(trip.output, c.output) << c.name;
    // A fresh reader gets the output, so nothing selected or numbered while reading the input can
    // help it. The output has to introduce its blocks itself.
    trip.again = read(trip.output);
    EXPECT_EQ(trip.again->diagnostics(), "") << c.name;
    return trip;
}

TEST(Writer, StatementForms) {
    for (const OutputCase& c : cases) {
        const RoundTrip trip = writeAndReadBack(c);
        // The output must be a fixed point: once in the writer's own form, with blocks numbered
        // from 1 and needless CIs gone, another reading and writing changes nothing.
        EXPECT_EQ(writeAll(trip.again->loader()), trip.output) << c.name;
    }
}

// Decorations that the reader attaches to the statement after them. Each output, read back,
// builds the very trace of the input again: the same objects in the same order, the glyphs on
// the same messages, returns and lifelines, the actions with the same texts.
const OutputCase decorationCases[] = {
    {"a message's glyph comes after its sender's CI and takes its own link; the message's link "
     "and style follow it",
     "SF 7 3 2000000\nNI 20 1\nNI 21 2\nCI 1\nLK \"gl\"\nGL 2 \"a\\\"b\"\nLK \"ml\"\nST 1\n"
     "ME 12 2\n",
     "SF 1 3 1e8480h\nNI 20 1\nNI 21 2\nCI 1\nLK \"gl\"\nGL 2 \"a\\\"b\"\nLK \"ml\"\nST 1\n"
     "ME 12 2\n"},
    {"a return's glyph is written in the block it was read in, the return in its message's",
     "SF 7 3 2000000\nSF 9 4 5\nNI 22 1\nME 12 0\nCS 7\nGL 2 30\nCS 9\nST 2\nMR\n",
     "SF 1 4 5\nNI 22 1\nME 12 0\nSF 2 3 1e8480h\nGL 2 30\nST 2\nCS 1\nMR\n"},
    {"glyphs on a lifeline and on none are followed by their CI; no text and an empty one",
     "SF 7 3 2000000\nNI 20 1\nGL 2\nCI 1\nGL 2 \"\"\nCI 0\nCI 1\nME 12 0\n",
     "SF 1 3 1e8480h\nNI 20 1\nGL 2\nCI 1\nGL 2 \"\"\nCI 0\nCI 1\nME 12 0\n"},
    {"a glyph first selects the block it was read in", "SF 7 3 2000000\nGL 2 \"x\"\nCI 0\n",
     "SF 1 3 1e8480h\nGL 2 \"x\"\nCI 0\n"},
    {"the glyph of a message that created its target comes with the message, before the NI",
     "SF 7 3 2000000\nNI 20 1\nLK \"g\"\nGL 2 30\nME 12 7 \"f\"\nNI 21 7\nGL 2\nME 13 8\n",
     "SF 1 3 1e8480h\nNI 20 1\nLK \"g\"\nGL 2 30\nME 12 7 \"f\"\nNI 21 7\nGL 2\nME 13 8\n"},
    {"the glyph of a completed call's message goes with the message, not the call",
     "SF 7 3 2000000\nNI 20 1\nMC 1 12\nGL 2\nME 12 0 1\n",
     "SF 1 3 1e8480h\nNI 20 1\nMC 1 12\nGL 2\nME 12 0 1\n"},
    {"an action with an empty text is written as a block; its style and link come before it",
     "SF 7 3 2000000\nNI 20 1\nLK \"l\"\nST 1\nBA \"\" 1\nEA\nAC \"\" 30 0\nBA \"b\" 0\nEA\n",
     "SF 1 3 1e8480h\nNI 20 1\nLK \"l\"\nST 1\nBA \"\" 1\nEA\nAC 30 0\nAC \"b\" 0\n"},
    {"a deletion keeps its style and link", "SF 7 3 2000000\nNI 20 1\nLK \"d\"\nST 1\nDI 1\n",
     "SF 1 3 1e8480h\nNI 20 1\nST 1\nLK \"d\"\nDI 1\n"},
};

TEST(Writer, DecorationsReadBackOnTheSameObjects) {
    for (const OutputCase& c : decorationCases) {
        const RoundTrip trip = writeAndReadBack(c);
        // Traces are compared here because the texts may rightly differ: BA "b" 0 with its EA
        // comes out as the single line AC "b" 0, yet must build the same action.
        EXPECT_EQ(trip.again->trace(), trip.input->trace()) << c.name;
    }
}

// A message of model 12 from lifeline 5 to lifeline 7, written first, in a block with the
// identification 3 2000000.
TEST(Writer, FirstMessageSelectsItsSenderAndIntroducesItsBlock) {
    // Three objects result, in this order: lifeline 5, lifeline 7 and the message. SF and CI only
    // change what the reader has selected and add none.
    auto input = read("SF 7 3 2000000\nNI 20 5\nNI 21 7\nCI 5\nME 12 7\n");
    ASSERT_EQ(input->diagnostics(), "");
    const auto& objects = input->loader().objects();
    ASSERT_EQ(objects.size(), 3u);

    StringTraceOutput output;
    TraceWriter writer(output);
    // Only the message is written, so the writer has seen neither NI nor any block. It must name
    // the sender and introduce the block from what the message itself refers to.
    writer.writeObject(objects[2]);
    EXPECT_EQ(output.text(), "CI 5\nSF 1 3 1e8480h\nME 12 7\n");
    // After a message its target is current, here lifeline 7, so a next message sent by 7 would
    // need no CI.
    EXPECT_EQ(writer.currentInstance(), objects[1]);
    // The block is checked by its identification, 3 2000000, not by the 1 the writer gave it or
    // the 7 it was read under.
    const int ids[] = {3, 2000000};
    // An ASSERT, since the next line goes through the pointer and must not run when it is null.
    ASSERT_TRUE(writer.currentBlock());
    EXPECT_TRUE(writer.currentBlock()->matchesIds(ids, 2));
}

TEST(Writer, ReturnWithoutMessageLeavesNoLifelineCurrent) {
    auto input = read("SF 7 3 2000000\nNI 20 5\n");
    // This return is made directly and never joins a loader's trace, so the test has to own it. No
    // message is set on it, hence there is no sender to go back to.
    std::unique_ptr<TDFMessageReturn> orphan(ObjectFactory::instance()->createMessageReturn());
    StringTraceOutput output;
    TraceWriter writer(output);
    // A lifeline is made current first; otherwise the null expected at the end could simply be the
    // state a new writer starts in.
    writer.setCurrentInstance(input->loader().objects()[0]->toInstance());
    writer.writeObject(orphan.get());
    // Neither CI nor SF comes before it: without a message there is no lifeline or block to
    // select.
    EXPECT_EQ(output.text(), "MR\n");
    EXPECT_EQ(writer.currentInstance(), nullptr);
}

// Records every block handed on; fails from the given call on.
class RecordingOutput : public TraceOutput {
public:
    // With the default of -1 no call fails. With 2, the calls counted 0 and 1 succeed and the
    // third and later ones fail.
    explicit RecordingOutput(int failFrom = -1) : failFrom_(failFrom) {}
    // The flush has to happen in this destructor. Once the base class's destructor runs, a virtual
    // call no longer reaches the writeOut below.
    ~RecordingOutput() override { flush(); }
    std::string text;
    // Counts failed calls too, so a test can tell whether writing was tried again after a failure.
    int calls = 0;

protected:
    // Returning false is how a failure is reported to the base class. Nothing is added to text
    // then, so text holds exactly what was accepted.
    bool writeOut(const char* data, size_t size) override {
        if (failFrom_ >= 0 && calls >= failFrom_) {
            ++calls;
            return false;
        }
        ++calls;
        text.append(data, size);
        return true;
    }

private:
    int failFrom_;
};

TEST(TraceOutput, GathersSmallWritesIntoLargeBlocks) {
    RecordingOutput output;
    std::string expected;
    for (int i = 0; i < 300000; ++i) {
        const std::string line = "ME " + std::to_string(i) + " 7\n";
        output << line;
        expected += line;
    }
    const std::string large(3u << 20, 'x');
    // Written while lines may still be waiting in the buffer; they must go out before this piece,
    // or the order in text would differ from expected.
    output.write(large.data(), large.size());
    expected += large;
    // The smallest signed value has no positive counterpart in 64 signed bits, so writing it by
    // negating it as a signed number would overflow.
    output.writeSigned(std::numeric_limits<int64_t>::min());
    output.put(' ');
    output.writeUnsigned(std::numeric_limits<uint64_t>::max());
    expected += "-9223372036854775808 18446744073709551615";
    // Whatever is still gathered reaches text only through this flush, so it must come before the
    // comparison.
    ASSERT_TRUE(output.flush());
    EXPECT_EQ(output.text, expected);
    // About 3.4 MiB of lines and 3 MiB in one piece: a handful of blocks, not a write per line.
    EXPECT_LE(output.calls, 8);
}

TEST(TraceOutput, RemembersAFailureAndDropsWhatFollows) {
    // The counts below rest on how the bytes are split: the megabyte goes out in the first call,
    // "b" with the flush in the second, and "c" meets the third, which fails. Were the block and
    // "b" handed on together, "c" would still succeed.
    RecordingOutput output(2);
    const std::string block(1u << 20, 'a');
    output.write(block.data(), block.size());
    output << "b";
    EXPECT_TRUE(output.flush());
    output << "c";
    EXPECT_FALSE(output.flush());
    EXPECT_TRUE(output.failed());
    output << "d";
    // The failure sticks: flush reports it again without calling writeOut, which is why calls
    // stays at 3.
    EXPECT_FALSE(output.flush());
    EXPECT_EQ(output.calls, 3);
    EXPECT_EQ(output.text, block + "b");
}

TEST(FileTraceOutput, ReplacesAFileOnlyOnceCompletelyWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.tdf");
    {
        // The inner scope closes the file, which writes out what QFile has buffered, before
        // anything else looks at the path.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
    }
    {
        FileTraceOutput output;
        ASSERT_TRUE(output.open(path));
        output << "abandoned\n";
        // Flushing hands the bytes on but does not put them in place; only commit does. So the
        // path still shows the earlier content while the new output is open.
        ASSERT_TRUE(output.flush());
        EXPECT_EQ(fileContents(path), "earlier\n");
    }
    // Abandoned without commit: the earlier file stays, and nothing is left beside it.
    EXPECT_EQ(fileContents(path), "earlier\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.tdf"});

    // Through a symbolic link, the file it names is replaced and the link stays.
    const QString link = dir.filePath("link.tdf");
    // The link's target is relative and is resolved from the directory the link is in, so it names
    // out.tdf beside it whatever the working directory is.
    ASSERT_TRUE(QFile::link("out.tdf", link));
    FileTraceOutput output;
    ASSERT_TRUE(output.open(link));
    output << "new\n";
    EXPECT_TRUE(output.commit());
    // Read through the real path, not the link. Had the link itself been replaced by a new file,
    // this would still find the earlier text.
    EXPECT_EQ(fileContents(path), "new\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(FileTraceOutput, ReportsFailuresWithTheSystemsReason) {
    FileTraceOutput full;
    // On Linux this device can be opened, but writes to it fail as if the disk were full. Where it
    // is absent the skip leaves the test at once, so the check of a missing directory below does
    // not run either.
    if (!full.open("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    full << "SF 1 1\n";
    // The few bytes may wait in the buffer until now, so commit has to write them and report the
    // failure; the stream operator above returns no success to check.
    EXPECT_FALSE(full.commit());
    EXPECT_FALSE(full.errorString().isEmpty());

    QTemporaryDir dir;
    FileTraceOutput missing;
    // The temporary directory is new and empty, so the parent directories cannot exist, and open
    // must fail instead of creating them.
    EXPECT_FALSE(missing.open(dir.filePath("no/such/dir/out.tdf")));
    EXPECT_FALSE(missing.errorString().isEmpty());
}

// A compressed output decodes to what was written, across many buffers, and is put in place
// only once complete, like a plain one.
TEST(FileTraceOutput, WritesTheFormItsNameEndsIn) {
    // Comes to 3567000 bytes and repeats every 1000 rounds, so each of the three forms can shrink
    // it far below a tenth.
    std::string text;
    for (int i = 0; i < 300000; ++i)
        text += "ME " + std::to_string(i % 1000) + " 2\nMR\n";
    QTemporaryDir dir;
    for (const char* suffix : {".gz", ".zst", ".xz"}) {
        const QString path = dir.filePath(QStringLiteral("out.tdf") + QLatin1String(suffix));
        {
            FileTraceOutput output;
            ASSERT_TRUE(output.open(path));
            output.write(text.data(), text.size());
            ASSERT_TRUE(output.flush());
            // Flush has succeeded, yet the name must not exist: a reader of the directory never
            // meets half a compressed file.
            EXPECT_FALSE(QFileInfo::exists(path)) << suffix;
            EXPECT_TRUE(output.commit()) << output.errorString().toStdString();
        }
        const std::string encoded = fileContents(path);
        // Shows that the content really is compressed. Plain text under a compressed name would
        // fail here, before any decoding.
        EXPECT_LT(encoded.size(), text.size() / 10) << suffix;
        auto decoder = makeDecompressor(compressionOfName(path));
        // One byte more than the text needs, so a decoder that gives too much has room to show it,
        // and the comparison at the end fails on the length.
        std::string decoded(text.size() + 1, '\0');
        const char* in = encoded.data();
        char* out = &decoded[0];
        ASSERT_TRUE(decoder->decode(in, encoded.data() + encoded.size(), out,
                                    &decoded[0] + decoded.size(), true))
            << suffix << ": " << decoder->errorString().toStdString();
        // decode moves out past the last byte it wrote, so the distance from the start is the
        // decoded length; the unused zero bytes behind it are cut off.
        decoded.resize(static_cast<size_t>(out - decoded.data()));
        // Compared as a bool, so a mismatch reports the suffix and does not print two strings of
        // several megabytes.
        EXPECT_TRUE(decoded == text) << suffix;
    }
}

} // namespace
