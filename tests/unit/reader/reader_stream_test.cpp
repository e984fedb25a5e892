// The reader of a trace streaming through memory: what it keeps of earlier statements is
// bounded, and a statement that needs more says so (needsWholeTrace), where one held in memory
// finds what it needs.
//
// In place of the stages that follow a streamed reader, a listener lets go of every object it
// was told of at a new trace and at the end, as the stages do; the sanitizer's leak check then
// finds an object whose holds do not balance.
#include "trace_fixture.h"

#include "destructorreturns.h"
#include "lifelineindex.h"
#include "objectholds.h"
#include "threadtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds every object it is told of until a new trace or the end, as the stages do.
class Stages : public TraceListener {
public:
    void objectsComplete(const ChunkedList<TDFObject*>& objects, std::size_t count) override {
        for (std::size_t i = seen_; i < count; ++i)
            held_.push_back(objects[i]);
        seen_ = count;
    }
    void objectsReleasing() override {
        releaseAll();
        seen_ = 0;
    }
    void releaseAll() {
        if (ObjectHolds::streaming())
            for (TDFObject* object : held_)
                ObjectHolds::release(object);
        held_.clear();
    }

private:
    std::vector<TDFObject*> held_;
    std::size_t seen_ = 0;
};

// A reader after the definition blocks, streaming or not (its objects released as it goes, or
// held), and what each case feeds it; one at a time, since each says for the process whether
// objects are released.
class Stream {
public:
    explicit Stream(bool streaming, bool releasing = true) {
        ObjectHolds::setStreaming(streaming && releasing);
        fixture_ = tracefixture::afterBlocks();
        fixture_->loader().setStreamed(streaming);
        fixture_->loader().setListener(&stages_);
    }
    ~Stream() {
        fixture_->loader().announceObjects();
        stages_.releaseAll();
        fixture_.reset();
        ObjectHolds::setStreaming(false);
    }
    void feed(const std::string& lines) { fixture_->feed(lines); }
    bool needsWholeTrace() { return fixture_->loader().needsWholeTrace(); }
    std::string diagnostics() const { return fixture_->diagnostics(); }

private:
    Stages stages_;
    std::unique_ptr<tracefixture::ReaderFixture> fixture_;
};

// Lifelines numbered from first, each made and deleted at once, with the clock at its time.
std::string madeAndDeleted(int first, std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string number = std::to_string(first + static_cast<int>(i));
        lines += "NI 12 " + number + "\nDI " + number + "\n";
    }
    return lines;
}

constexpr std::size_t pastKept = LifelineIndex::keptDeleted + 8;

TEST(ReaderStream, LifelinesDeletedLongAgoAreForgotten) {
    struct Reach {
        const char* name;
        const char* line;
        bool reaches;
    };
    const Reach reaches[] = {
        {"a new number makes a new lifeline", "NI 12 99999\n", false},
        {"a message to a forgotten number makes a new one", "ME 3 1000\n", false},
        {"the current lifeline named by a forgotten number", "CI 1000\n", true},
        {"a deletion of a forgotten number", "DI 1000\n", true},
        {"a number deleted among the last kept", "CI 5000\n", false},
        {"a synchronisation of all with the clock where it stands", "SA \"s\"\n", false},
    };
    for (const Reach& reach : reaches) {
        SCOPED_TRACE(reach.name);
        Stream stream(true);
        stream.feed(madeAndDeleted(1000, pastKept));
        EXPECT_FALSE(stream.needsWholeTrace());
        stream.feed(reach.line);
        EXPECT_EQ(stream.needsWholeTrace(), reach.reaches);
    }
}

TEST(ReaderStream, SynchronisationBehindAForgottenDeletion) {
    Stream stream(true);
    stream.feed("TS 10\n" + madeAndDeleted(1000, pastKept) + "NI 12 1\n");
    EXPECT_FALSE(stream.needsWholeTrace());
    // The clock goes back behind deletions that were let go.
    stream.feed("TM 5\nSA \"s\"\n");
    EXPECT_TRUE(stream.needsWholeTrace());
}

TEST(ReaderStream, HeldInMemoryEveryLifelineIsFound) {
    Stream stream(false);
    stream.feed(madeAndDeleted(1000, pastKept) + "CI 1000\nDI 1000\n");
    EXPECT_FALSE(stream.needsWholeTrace());
    EXPECT_EQ(stream.diagnostics(), "");
}

// Returns of model 3 and one of model 4 before them, then a deletion naming a model.
TEST(ReaderStream, DestructorReturnsLetGoAreReachedOnlyByTheirModel) {
    std::string calls = "NI 12 1\nME 4 1\nMR 4\n";
    for (std::size_t i = 0; i < DestructorReturns::recentReturns + 4; ++i)
        calls += "ME 3 1\nMR 3\n";
    struct Reach {
        const char* line;
        bool reaches;
    };
    const Reach reaches[] = {{"DI 1 3\n", false}, {"DI 1 5\n", false}, {"DI 1 4\n", true}};
    for (const Reach& reach : reaches) {
        SCOPED_TRACE(reach.line);
        Stream stream(true);
        stream.feed(calls);
        stream.feed(reach.line);
        EXPECT_EQ(stream.needsWholeTrace(), reach.reaches);
    }
    // One reader at a time: each sets whether objects are streamed.
    Stream whole(false);
    whole.feed(calls + "DI 1 4\n");
    EXPECT_FALSE(whole.needsWholeTrace());
    EXPECT_EQ(whole.diagnostics(), "");
}

TEST(ReaderStream, ADestructorModelKeepsItsReturnsApart) {
    // A return of model 5, then more returns of model 3 than the short list holds, then a
    // deletion naming model 5: found only once an earlier deletion named model 5.
    std::string later = "NI 13 2\nME 5 1\nMR 5\n";
    for (std::size_t i = 0; i < DestructorReturns::recentReturns + 4; ++i)
        later += "ME 3 1\nMR 3\n";
    later += "DI 2 5\n";
    {
        Stream named(true);
        named.feed("NI 12 1\nNI 13 3\nME 5 1\nMR 5\nDI 3 5\n" + later);
        EXPECT_FALSE(named.needsWholeTrace());
    }
    Stream first(true);
    first.feed("NI 12 1\n" + later);
    EXPECT_TRUE(first.needsWholeTrace());
}

// A statement after lines that leave it something to reach back to, and whether it reaches what
// a stream let go of.
struct Reach {
    const char* name;
    std::string lines;
    bool reaches;
};

// Streamed, each case after the lines before it says whether it reaches what was let go, and
// nothing else; held in memory, none needs the whole trace.
void checkReaches(const std::string& before, const std::vector<Reach>& reaches) {
    for (const Reach& reach : reaches) {
        SCOPED_TRACE(reach.name);
        {
            Stream stream(true);
            stream.feed(before);
            EXPECT_FALSE(stream.needsWholeTrace());
            stream.feed(reach.lines);
            EXPECT_EQ(stream.needsWholeTrace(), reach.reaches);
            EXPECT_EQ(stream.diagnostics(), "");
        }
        Stream whole(false);
        whole.feed(before + reach.lines);
        EXPECT_FALSE(whole.needsWholeTrace());
    }
}

// From the first loop statement on, the returns wait on the stacks that repeat loop bodies, each
// model apart, and as many of each stay (up to twice as many, as they come): a deletion, or the
// deletions a loop makes again, that would take more than stayed of a model some of whose
// returns were let go reaches them.
TEST(ReaderStream, AfterALoopStatementDestructorReturnsAreLetGoAlike) {
    std::string calls = "NI 12 1\nLS 2\nME 3 1\nMR 3\nLE\nME 4 1\nMR 4\n";
    for (std::size_t i = 0; i < 2 * DestructorReturns::recentReturns + 4; ++i)
        calls += "ME 3 1\nMR 3\n";
    // Deletions naming model 3, each of a lifeline of its own.
    const auto deletions = [](std::size_t count, int first) {
        std::string lines;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string number = std::to_string(first + static_cast<int>(i));
            lines += "NI 12 " + number + "\nDI " + number + " 3\n";
        }
        return lines;
    };
    const std::size_t kept = DestructorReturns::recentReturns;
    checkReaches(
        calls,
        {
            {"the newest of model 3", "DI 1 3\n", false},
            {"model 4, on a stack of its own", "DI 1 4\n", false},
            {"a model with no return", "DI 1 5\n", false},
            {"every return of model 3 kept", deletions(kept, 100), false},
            {"more than ever stays", deletions(2 * kept + 1, 100), true},
            {"a loop taking fewer than kept", "LS 10\n" + deletions(1, 500) + "LE\n", false},
            {"a loop taking more than ever stays", "LS 200\n" + deletions(1, 500) + "LE\n", true},
        });
}

// A thread statement that runs nothing hands back to the thread of the running statement before
// the current one's: a run of them walks back through the running statements, of which a
// stream keeps only the last ones.
TEST(ReaderStream, ThreadStatementsHandBackAsFarAsKept) {
    const std::size_t running = 2 * ThreadTable::keptRunning;
    std::string switches;
    for (std::size_t i = 0; i < running; ++i)
        switches += i % 2 ? "TI 1 1 0\n" : "TI 2 1 0\n";
    std::string back;
    for (std::size_t i = 0; i < running; ++i)
        back += "TI 3 2 0\n";
    checkReaches(switches, {
                               {"a few back", "TI 3 2 0\nTI 3 2 0\nTI 3 2 0\n", false},
                               {"back to the first", back, true},
                           });
}

TEST(ReaderStream, ANewTraceStreamsOn) {
    Stream stream(true);
    stream.feed("ME 3 0\nNT\nSF 1 1\nME 3 0\n");
    EXPECT_FALSE(stream.needsWholeTrace());
}

TEST(ReaderStream, StatementsThatChangeWhatWasWritten) {
    std::string newTraces;
    for (int i = 0; i < 65; ++i)
        newTraces += "ME 3 0\nNT\nSF 1 1\n";
    const std::string lines[] = {
        // The stages start over at a new trace, but not for very many.
        newTraces,
        "ME 3 0\nDB \"main\"\nID 7 7\nMS 3 \"f\"\nED\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        for (const bool releasing : {true, false}) {
            Stream stream(true, releasing);
            stream.feed(line);
            EXPECT_TRUE(stream.needsWholeTrace()) << releasing;
        }
        Stream whole(false);
        whole.feed(line);
        EXPECT_FALSE(whole.needsWholeTrace());
    }
}

} // namespace
