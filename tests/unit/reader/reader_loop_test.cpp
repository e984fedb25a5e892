// Loops, threads, time, heap, triggers and new traces.
//
// Each case feeds the definition blocks of the shared fixture (block 1 1 selected or not:
// models 5 and 6), then the lines of the case numbered from 1 in the file "test", and compares
// the trace dump or one field of its objects, and the exact diagnostics.
#include "trace_fixture.h"

#include "thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

using tracefixture::afterBlocks;
using tracefixture::Dumper;
using tracefixture::ReaderFixture;

// A reader after the definition blocks, with block 1 1 selected.
struct Reader {
    Reader() : owned(afterBlocks()), fixture(*owned) {}

    // One field of every object of the given kinds, joined by blanks.
    std::string fields(const std::set<ObjectKind>& kinds,
                       const std::function<std::string(const TDFObject*)>& field) {
        // The blank is added once text is non-empty, so an empty first field would leave no mark.
        // messageThread gives "-" for a missing thread, which keeps each message in its place.
        std::string text;
        for (const TDFObject* object : fixture.loader().objects()) {
            if (kinds.count(object->kind))
                text += (text.empty() ? "" : " ") + field(object);
        }
        return text;
    }

    // The dump lines of the objects of the given kinds.
    std::string lines(const std::set<ObjectKind>& kinds) {
        Dumper dumper(fixture.loader());
        return fields(kinds, [&](const TDFObject* object) { return dumper.line(object); });
    }

    // Has to be declared before fixture: members are initialised in this order, and the reference
    // is bound to what this pointer holds.
    std::unique_ptr<ReaderFixture> owned;
    ReaderFixture& fixture;
};

struct TraceCase {
    const char* name;
    // Without a selected block loops get no names and TI is an error.
    bool selected;
    // Configuration text that sets the loop names; empty keeps the built-in form of path and
    // repeat count, as in Loop1.1:2.
    const char* loopNaming;
    const char* lines;
    const char* trace;
    const char* diagnostics;
};

// number= counts the loops of a trace from 0 as they start, while path= gives the place in the
// nesting: after 1 and 1.1 the next outer loop has path 2 and number 2. first= is the object right
// after the start and last= the one right before the end; in an empty loop these are its own end
// and start. A refused LS takes no number, so "LS 7" after four bad lines is still number 0, path
// 1.
const TraceCase loopCases[] = {
    {"nesting paths, numbers and the built-in names", true, "", "LS 3\nLS 2\nLE\nLE\nLS 4\nLE\n",
     "loopStart text=\"Loop1:3\" 3 number=0 path=1 on=null first=#1 end=#3\n"
     "loopStart text=\"Loop1.1:2\" 2 number=1 path=1.1 on=null first=#2 end=#2\n"
     "loopEnd on=null start=#1 last=#1\n"
     "loopEnd on=null start=#0 last=#2\n"
     "loopStart text=\"Loop2:4\" 4 number=2 path=2 on=null first=#5 end=#5\n"
     "loopEnd on=null start=#4 last=#4\n",
     ""},
    {"no selected block: no names", false, "", "LS 3\nLS 2\nLE\nLE\nLS 4\nLE\n",
     "loopStart 3 number=0 path=1 on=null first=#1 end=#3\n"
     "loopStart 2 number=1 path=1.1 on=null first=#2 end=#2\n"
     "loopEnd on=null start=#1 last=#1\n"
     "loopEnd on=null start=#0 last=#2\n"
     "loopStart 4 number=2 path=2 on=null first=#5 end=#5\n"
     "loopEnd on=null start=#4 last=#4\n",
     ""},
    {"names from the loop naming list", true,
     "loop_naming = (\"L%1/%2#%3\", LOOP_NUMBER, LOOP_ID, LOOP_REPEAT);",
     "LS 3\nLS 2\nLE\nLE\nLS 4\nLE\n",
     "loopStart text=\"L0/1#3\" 3 number=0 path=1 on=null first=#1 end=#3\n"
     "loopStart text=\"L1/1.1#2\" 2 number=1 path=1.1 on=null first=#2 end=#2\n"
     "loopEnd on=null start=#1 last=#1\n"
     "loopEnd on=null start=#0 last=#2\n"
     "loopStart text=\"L2/2#4\" 4 number=2 path=2 on=null first=#5 end=#5\n"
     "loopEnd on=null start=#4 last=#4\n",
     ""},
    {"pending style and link", true, "", "ST 1\nLK \"a\"\nLS 5\nST 1\nLE\nLS 1\n",
     "loopStart text=\"Loop1:5\" style=1 link=\"a\" 5 number=0 path=1 on=null first=#1 end=#1\n"
     "loopEnd style=1 on=null start=#0 last=#0\n"
     "loopStart text=\"Loop2:1\" 1 number=1 path=2 on=null first=null end=null\n",
     ""},
    {"errors change neither the nesting nor the numbers", true, "",
     "LE\nLS\nLS x\nLS 12x\nLS 7\nLE\nLE\n",
     "loopStart text=\"Loop1:7\" 7 number=0 path=1 on=null first=#1 end=#1\n"
     "loopEnd on=null start=#0 last=#0\n",
     "test:1:can't found loop start for this end loop.\n"
     "test:2:missing iteration into loop start statement.\n"
     "test:3:missing iteration into loop start statement.\n"
     "test:4:bad number\n"
     "test:4:missing iteration into loop start statement.\n"
     "test:7:can't found loop start for this end loop.\n"},
    {"thread infos: the name belongs to the thread, any blanks between arguments", true, "",
     "TS 3\nTI 7 2 0\nTI 1  1\t5  \"main\"\nTI 7 1 0 \"\"\nTI 1 2 0\n",
     "threadInfo thread=7 state=2 priority=0 name=\"\" colour=0\n"
     "threadInfo text=\"main\" t=3 thread=1 state=1 priority=5 name=\"main\" colour=1\n"
     "threadInfo text=\"\" t=6 thread=7 state=1 priority=0 name=\"\" colour=0\n"
     "threadInfo t=9 thread=1 state=2 priority=0 name=\"main\" colour=1\n",
     ""},
    {"thread info errors create no thread", true, "",
     "TI\nTI 1\nTI 1 1\nTI 1 x 0\nTI 5 9 0\nTI 6 1 0 \"abc\n",
     "threadInfo thread=6 state=1 priority=0 colour=0\n",
     "test:1:wrong Thread id format\n"
     "test:2:wrong Thread state id format\n"
     "test:3:wrong Thread priority format\n"
     "test:4:wrong Thread state id format\n"
     "test:5:can't retrieve thread model\n"},
    {"thread info without a selected block", false, "", "TI 1 1 0\n", "",
     "test:1:no current definition block defined\n"},
    {"triggers in order, stamped", true, "", "TM 100\nTS 10\nET\nGA\nGS\n",
     "externalTrigger t=100\ntriggerStart t=110 on=null\ntriggerStop t=120 on=null\n", ""},
    {"triggers out of order or twice", true, "", "GA\nGS\nET\nGS\nET\nGA\nGA\nGS\nGS\n",
     "externalTrigger\ntriggerStart on=null\ntriggerStop on=null\n",
     "test:1:GA opcode cannot be used: not in external trigger mode (ET)\n"
     "test:2:GS opcode cannot be used: not in external trigger mode (ET)\n"
     "test:4:GS opcode cannot be used prior GA one\n"
     "test:5:ET opcode already seen in traces\n"
     "test:7:GA opcode already seen in traces\n"
     "test:9:GS opcode already seen in traces\n"},
    // A decoration still pending would make the next note statement warn.
    {"triggers drop the pending decoration and style, not the link", true, "",
     "NO \"n\"\nST 1\nLK \"k\"\nET\nLS 1\nGL 1\nGA\nNO \"m\"\nGS\nNO \"o\"\n",
     "externalTrigger\n"
     "loopStart text=\"Loop1:1\" link=\"k\" 1 number=0 path=1 on=null first=#2 end=null\n"
     "triggerStart on=null\ntriggerStop on=null\n",
     ""},
};

TEST(ReaderLoops, Statements) {
    for (const TraceCase& c : loopCases)
        tracefixture::check({c.name, c.lines, c.trace, c.diagnostics, c.selected}, c.loopNaming);
}

// The objects are the starts at 0 to 999, their ends at 1000 to 1999 and the last start at 2000.
// Ends come in reverse order, so start 0 is closed by object 1999 and start 999 by object 1000,
// which is 2 * depth - 1 - i.
TEST(ReaderLoops, DeepNestingUnwinds) {
    const int depth = 1000;
    Reader reader;
    std::string lines;
    for (int i = 0; i < depth; ++i)
        lines += "LS 2\n";
    for (int i = 0; i < depth; ++i)
        lines += "LE\n";
    lines += "LS 3\n";
    reader.fixture.feed(lines);
    // A depth of exactly 1000 is still accepted; the next test goes beyond it.
    ASSERT_EQ(reader.fixture.diagnostics(), "");
    const auto& objects = reader.fixture.loader().objects();
    ASSERT_EQ(objects.size(), size_t(2 * depth + 1));
    for (int i = 0; i < depth; ++i) {
        const TDFLoopStart* start = objects[size_t(i)]->toLoopStart();
        ASSERT_TRUE(start);
        // At index i the path is i + 1 ones with i dots between them: 1.1.1 has size 5 for i = 2.
        EXPECT_EQ(start->loopPath.size(), 2 * i + 1);
        EXPECT_EQ(start->firstObject, objects[size_t(i + 1)]);
        ASSERT_EQ(start->loopEnd, objects[size_t(2 * depth - 1 - i)]);
        // The object before the end of loop i is the end of the loop inside it; for the innermost,
        // i = 999, it is the start itself: 2000 - 2 - 999 = 999.
        EXPECT_EQ(start->loopEnd->lastObject, objects[size_t(2 * depth - 2 - i)]);
    }
    const TDFLoopStart* last = objects.back()->toLoopStart();
    EXPECT_EQ(last->loopPath.toStdString(), "2");
    // Back at the top level the path goes on to 2, while the number counts the loops at every
    // depth, 0 to 999 so far.
    EXPECT_EQ(last->loopNumber, depth);
}

TEST(ReaderLoops, NestingDeeperThanTheLimitIsRefused) {
    Reader reader;
    std::string lines;
    for (int i = 0; i < 1002; ++i)
        lines += "LS 2\n";
    for (int i = 0; i < 1003; ++i)
        lines += "LE\n";
    reader.fixture.feed(lines);
    // The two refused loop starts take the first two loop ends; the last end closes nothing.
    EXPECT_EQ(reader.fixture.diagnostics(),
              "test:1001:loop statements nested deeper than 1000 levels\n"
              "test:1002:loop statements nested deeper than 1000 levels\n"
              "test:2005:can't found loop start for this end loop.\n");
    const auto& objects = reader.fixture.loader().objects();
    // A refused start and its end make no object, so object 1000, the end of the innermost
    // accepted loop, comes from the third LE.
    ASSERT_EQ(objects.size(), 2000u);
    EXPECT_EQ(objects[999]->toLoopStart()->loopEnd, objects[1000]);
}

struct TimeCase {
    const char* lines;
    const char* times;
    const char* diagnostics;
};

// Loop starts and ends are stamped objects that need nothing else.
const TimeCase timeCases[] = {
    {"TM 1 5\nLS 1\nLE\n", "4294967301 4294967301", ""},
    {"TM 7\nTS 10\nLS 1\nLE\nLS 1\n", "7 17 27", ""},
    {"TS 1 0\nLS 1\nLE\n", "0 4294967296", ""},
    {"TM 1  5\nLS 1\n", "1", ""},
    {"TM FFFFFFFFh FFFFFFFFh\nTS 2\nLS 1\nLE\n", "18446744073709551615 1", ""},
    {"TM 5 12x\nLS 1\n", "5", "test:1:bad number\n"},
    {"TM 9\nTM\nTS x\nTM 12x\nLS 1\n", "9",
     "test:2:can't read time.\ntest:3:can't read time step.\ntest:4:bad number\ntest:4:can't read "
     "time.\n"},
    {"TU \"us\"\nTU \"fortnight\"\nTU\nTU us\nTU \"ms\nHS\nHS x\n", "",
     "test:3:Can't read time unit.\ntest:4:Can't read time unit.\ntest:5:Can't read time unit.\n"
     "test:6:can't read heap size.\ntest:7:can't read heap size.\n"},
};

// Two numbers one blank apart are the high and low 32 bits: "TM 1 5" is 4294967296 + 5. With two
// blanks the second is ignored and the time is 1. The step is added after each stamp, giving 7,
// 17, 27, and wraps at 64 bits: the largest time plus 2 is 1. If the second number is malformed
// the 5 before it still counts; if no number can be read the clock keeps its 9. A quoted but
// unknown unit brings no message.
TEST(ReaderLoops, Time) {
    for (const TimeCase& c : timeCases) {
        Reader reader;
        reader.fixture.feed(c.lines);
        EXPECT_EQ(reader.fields({ObjectKind::LoopStart, ObjectKind::LoopEnd},
                                [](const TDFObject* o) { return std::to_string(o->time); }),
                  c.times)
            << c.lines;
        EXPECT_EQ(reader.fixture.diagnostics(), c.diagnostics) << c.lines;
    }
}

// A new thread takes the next of eleven colours, so thread 12 is back at 0. The second info of
// thread 2 finds the existing thread, which keeps colour 1.
TEST(ReaderThreads, ColoursCycleThroughEleven) {
    Reader reader;
    std::string lines;
    for (int thread = 1; thread <= 12; ++thread)
        lines += "TI " + std::to_string(thread) + " 2 0\n";
    lines += "TI 2 1 0\n";
    reader.fixture.feed(lines);
    EXPECT_EQ(reader.fields({ObjectKind::ThreadInfo},
                            [](const TDFObject* o) {
                                return std::to_string(o->toThreadInfo()->thread->colour);
                            }),
              "0 1 2 3 4 5 6 7 8 9 10 0 1");
}

// Small numbers and large ones are looked up apart; a new trace has threads of its own, which
// take the next colours.
TEST(ReaderThreads, ANewTraceMakesItsThreadsAgain) {
    // The first trace gives thread 1 colour 0 and thread 70000 colour 1, and NT releases its three
    // infos. The new trace hands out 2 and 3 in order of first use, and the repeated 70000 finds
    // its 2 again. SF is needed because NT leaves no block selected and TI fails without one.
    Reader reader;
    reader.fixture.feed("TI 1 2 0\nTI 70000 2 0\nTI 1 2 0\nNT\nSF 1 1 1\nTI 70000 2 0\n"
                        "TI 1 2 0\nTI 70000 2 0\n");
    EXPECT_EQ(reader.fields({ObjectKind::ThreadInfo},
                            [](const TDFObject* o) {
                                const TDFThread* thread = o->toThreadInfo()->thread;
                                return std::to_string(thread->threadId) + ":" +
                                       std::to_string(thread->colour);
                            }),
              "70000:2 1:3 70000:2");
    EXPECT_EQ(reader.fixture.diagnostics(), "");
}

// The caller must pass a message, as the conversion is dereferenced at once. A message read while
// no thread was running gives "-".
std::string messageThread(const TDFObject* object) {
    const TDFThread* thread = object->toMessage()->thread;
    return thread ? std::to_string(thread->threadId) : "-";
}

struct RunningCase {
    const char* name;
    const char* lines;
    const char* threads; // of the messages, in order
};

// State 1 makes a thread the running one; state 2 moves back to the running info before the
// current one, whichever thread the statement names. With infos for 1, 2 and 3 the first stop
// gives 2, the next gives 1, and the third wraps to 3 although 3 was the first to stop. After NT
// thread 1 stays until "TI 2 2 0", which finds no running info in the new trace and so leaves no
// running thread.
const RunningCase runningCases[] = {
    {"a stopped thread hands back to the earlier one",
     "TI 1 1 0\nME 5 7\nTI 2 1 0\nME 5 7\nTI 2 2 0\nME 5 7\n", "1 2 1"},
    {"no running thread before a running info", "ME 5 7\nTI 7 2 0\nME 5 7\n", "- -"},
    {"the search wraps to the newest running info, whoever stops",
     "TI 1 1 0\nTI 2 1 0\nTI 3 1 0\nTI 3 2 0\nME 5 7\nTI 2 2 0\nME 5 7\nTI 1 2 0\nME 5 7\n",
     "2 1 3"},
    {"a single running info keeps running", "TI 1 1 0\nTI 1 2 0\nTI 4 2 0\nME 5 7\n", "1"},
    {"a new trace keeps the running thread until a thread info",
     "TI 1 1 0\nNT\nSF 1 1 1\nME 5 7\nTI 2 2 0\nME 5 7\nTI 3 1 0\nTI 3 2 0\nME 5 7\n", "1 - 3"},
};

TEST(ReaderThreads, RunningThreadTagsMessages) {
    for (const RunningCase& c : runningCases) {
        Reader reader;
        reader.fixture.feed(c.lines);
        EXPECT_EQ(reader.fields({ObjectKind::Message}, messageThread), c.threads) << c.name;
        EXPECT_EQ(reader.fixture.diagnostics(), "") << c.name;
    }
}

TEST(ReaderLoops, HeapSizeGoesToMessages) {
    Reader reader;
    reader.fixture.feed("HS 3\nME 5 7\nHS 1 2\nME 5 7\nHS 4  9\nME 5 7\nHS\nME 5 7\n");
    EXPECT_EQ(reader.fields({ObjectKind::Message},
                            [](const TDFObject* o) { return std::to_string(o->heapSize); }),
              "3 4294967298 4 4");
    EXPECT_EQ(reader.fixture.diagnostics(), "test:7:can't read heap size.\n");
}

// After "ME 5 7" instance 7 is current, so LS and GA are on i7; CI 0 clears it, so GS and LE are
// on null. CI makes no object. ET makes one that is filtered out here but still counted: the loop
// start is #2, ET #3, GA #4, GS #5 and LE #6.
TEST(ReaderLoops, MarkersRecordTheCurrentInstance) {
    Reader reader;
    reader.fixture.feed("ME 5 7\nLS 2\nET\nGA\nCI 0\nGS\nLE\n");
    EXPECT_EQ(reader.lines({ObjectKind::LoopStart, ObjectKind::LoopEnd, ObjectKind::TriggerStart,
                            ObjectKind::TriggerStop}),
              "loopStart text=\"Loop1:2\" 2 number=0 path=1 on=i7 first=#3 end=#6 "
              "triggerStart on=i7 triggerStop on=null loopEnd on=null start=#2 last=#5");
    EXPECT_EQ(reader.fixture.diagnostics(), "");
}

TEST(ReaderNewTrace, StartsAgainWithTheBlocks) {
    Reader reader;
    reader.fixture.feed(
        "LE\nTM 50\nLS 2\nET\nTI 1 1 0\nNO \"n\"\nNT\nCS 1\nSF 1 1 1\nLE\nLS 3\nET\n"
        "TI 1 1 0\n");
    // The thread 1 of the new trace is a new thread: it takes the next colour.
    EXPECT_EQ(reader.fixture.trace(),
              "newTrace\n"
              "loopStart text=\"Loop1:3\" 3 number=0 path=1 on=null first=#2 end=null\n"
              "externalTrigger\n"
              "threadInfo thread=1 state=1 priority=0 colour=1\n");
    EXPECT_EQ(reader.fixture.diagnostics(),
              "test:1:can't found loop start for this end loop.\n"
              "test:8:definition block not found (CS)\n"
              "test:9:due to previous error, restart analyzing at this line (1 lines skipped)\n"
              "test:10:can't found loop start for this end loop.\n");
    // There are four messages but the count is three, so the two are not interchangeable.
    EXPECT_EQ(reader.fixture.loader().readerErrorCount(), 3);
    // The definition blocks outlive the new trace, which is why SF can select one without their
    // being read again.
    EXPECT_EQ(reader.fixture.loader().blocks().size(), 4u);
}

// The numbers SF gave blocks belong to their trace: CS finds none of them after a new trace.
TEST(ReaderNewTrace, ForgetsTheBlockNumbersOfTheTraceBefore) {
    Reader reader;
    reader.fixture.feed("SF 1 1 1\nCS 1\nNT\nCS 1\n");
    EXPECT_EQ(reader.fixture.diagnostics(), "test:4:definition block not found (CS)\n");
}

// The objects of a trace a new one released still count among those the reader made.
TEST(ReaderNewTrace, ObjectsMadeCountsEveryTrace) {
    Reader reader;
    reader.fixture.feed("ME 10 2\nMR\nME 10 2\nMR\n");
    const std::size_t first = reader.fixture.loader().objects().size();
    // Without objects in the first trace the sum below would show nothing about what is carried
    // over.
    ASSERT_GT(first, 0u);
    EXPECT_EQ(reader.fixture.loader().objectsMade(), first);
    reader.fixture.feed("NT\nSF 1 1 1\nME 10 2\n");
    const std::size_t second = reader.fixture.loader().objects().size();
    ASSERT_GT(second, 0u);
    // objects() holds the new trace alone, while objectsMade() adds up both.
    EXPECT_EQ(reader.fixture.loader().objectsMade(), first + second);
}

// The new trace selects no block, so its loops have no names.
TEST(ReaderNewTrace, RightAfterALoopStart) {
    // When NT comes, LS 2 still waits for its first object and its end. Neither may carry over: LS
    // 1 is number 0 with path 1, not nested in the old loop.
    Reader reader;
    reader.fixture.feed("LS 2\nNT\nLS 1\n");
    EXPECT_EQ(reader.fixture.trace(),
              "newTrace\nloopStart 1 number=0 path=1 on=null first=null end=null\n");
}

} // namespace

namespace {

// A loop statement stands for its body repeated: a folded trace may open a message in a loop
// and return from it after the loop once per iteration, or return inside a loop from messages
// opened before it.
struct RepeatedBodyCase {
    const char* name;
    const char* lines;
    // The traces are not compared; what counts is the line on which a return finds no open
    // message. Empty means that every return found one.
    const char* diagnostics;
};

const RepeatedBodyCase repeatedBodyCases[] = {
    {"opened twice, returned twice after", "LS 2\nME 5 0\nLE\nMR\nMR\n", ""},
    {"a third return finds nothing", "LS 2\nME 5 0\nLE\nMR\nMR\nMR\n",
     "test:6:can't found corresponding message for return.\n"},
    {"a body returns from what came before", "ME 5 0\nME 5 0\nLS 2\nMR\nLE\nMR\n",
     "test:6:can't found corresponding message for return.\n"},
    {"nested loops multiply", "LS 2\nLS 3\nME 5 0\nLE\nLE\nMR\nMR\nMR\nMR\nMR\nMR\nMR\n",
     "test:12:can't found corresponding message for return.\n"},
    {"a body's returns count for the enclosing loop",
     "ME 5 0\nME 5 0\nME 5 0\nME 5 0\nLS 2\nLS 2\nMR\nLE\nLE\nMR\n",
     "test:10:can't found corresponding message for return.\n"},
    {"counts far beyond the trace's length",
     "LS 4000000000\nME 5 0\nLE\nLS 4000000000\nMR\nLE\nMR\n",
     "test:7:can't found corresponding message for return.\n"},
    {"more returns than opens at the loop's end", "ME 5 0\nLS 3\nMR\nLE\n",
     "test:4:can't found corresponding message for return.\n"},
    // The later iterations repeat the body's returns as it made them: a plain return takes
    // the message the iteration before opened.
    {"a plain return takes what the iteration before opened",
     "ME 6 0\nLS 3\nMR\nME 5 0\nLE\nMR\nMR\n",
     "test:7:can't found corresponding message for return.\n"},
    {"a return naming a model looks for that model only", "ME 6 0\nLS 3\nMR 6\nME 5 0\nLE\n",
     "test:5:can't found corresponding message for return.\n"},
    // What the counts cost does not grow with them.
    {"two returns an iteration from a run of four billion",
     "LS 4000000000\nME 5 0\nME 6 0\nLE\nLS 4000000000\nMR 6\nMR 5\nLE\nMR\n",
     "test:9:can't found corresponding message for return.\n"},
    {"the same inside an enclosing loop",
     "LS 4\nLS 4000000000\nME 5 0\nME 6 0\nLE\nLS 4000000000\nMR 6\nMR 5\nLE\nLE\nMR\n",
     "test:11:can't found corresponding message for return.\n"},
    {"nested counts of two to the 31st with an action between",
     "LS 4\nLS 2147483648\nLS 2147483648\nME 5 0\nLE\nLE\nLE\n"
     "LS 4\nLS 2147483648\nLS 2147483648\nAC \"a\" 0\nMR 5\nLE\nLE\nLE\nMR\n",
     "test:16:can't found corresponding message for return.\n"},
    {"plain returns and returns naming a model, repeated one by one, but not beyond a bound",
     "LS 4000000000\nME 5 0\nME 6 0\nLE\nLS 4000000000\nMR\nMR 5\nLE\n",
     "test:8:the returns of a loop of 4000000000 iterations, plain and naming their model, are too "
     "many to follow\n"},
    {"the same, within the bound", "LS 3\nME 5 0\nME 6 0\nLE\nLS 3\nMR\nMR 5\nLE\nMR\n",
     "test:9:can't found corresponding message for return.\n"},
    // Takes from runs leave stretches of their patterns, which later bodies repeat as
    // patterns of their own: counting a stretch must not look through every level below it.
    {"stretches of runs of stretches, nested in loops",
     "ME 5 0\nLS 2\nME 6 0\nLS 1000\nLS 1000\nMR 5\nME 5 0\nLS 1000\nMR 5\nMR\nLS 3\n"
     "ME 5 0\nLS 2\nME 3 0\nME 3 0\nLE\nLE\nLE\nLE\nLE\nLE\nMR 6\n",
     "test:22:can't found corresponding message for return.\n"},
    // Each level of loops of two iterations leaves its body twice: held as runs, not written
    // out, or thirty levels would take two to the thirtieth entries.
    {"thirty nested loops of two iterations",
     "LS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\n"
     "LS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\nLS 2\n"
     "ME 5 0\nME 6 0\n"
     "LE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\n"
     "LE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\nLE\n"
     "LS 1073741824\nMR 6\nMR 5\nLE\nMR\n",
     "test:67:can't found corresponding message for return.\n"},
    {"plain returns interleaved with the body's opens",
     "LS 4000000000\nME 5 0\nLE\nLS 4000000000\nME 6 0\nMR\nMR\nLE\nMR\n",
     "test:9:can't found corresponding message for return.\n"},
};

TEST(ReaderLoops, BodiesStandForTheirIterations) {
    for (const RepeatedBodyCase& c : repeatedBodyCases) {
        // Each case needs its own reader, since messages left open by one would serve the returns
        // of the next.
        Reader reader;
        reader.fixture.feed(c.lines);
        EXPECT_EQ(reader.fixture.diagnostics(), c.diagnostics) << c.name;
    }
}

} // namespace
