// Loop durations: a timed engine over letters with times gives each loop the statistics of its
// iterations (an iteration lasts from its first event to its last), through forming, extending
// and folding copies that hold loops; and the written form reads back exactly, 128-bit sums and
// negative durations included.
#include "loopdetection.h"
#include "looptimes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Event {
    char letter;
    std::uint64_t time;
};

// Letters are equal when they are the same letter; each carries its time.
class TimedLetters : public LoopDetection {
public:
    TimedLetters() : LoopDetection(100) { setTimed(true); }

protected:
    std::uint32_t payloadKey(const void* payload) override {
        return static_cast<const Event*>(payload)->letter;
    }
    bool payloadsEqual(const void* a, const void* b, std::uint32_t) override {
        return static_cast<const Event*>(a)->letter == static_cast<const Event*>(b)->letter;
    }
    std::uint64_t payloadTime(const void* payload) override {
        return static_cast<const Event*>(payload)->time;
    }
};

struct TimesCase {
    const char* letters;
    std::vector<std::uint64_t> times;
    // The times of the one top-level loop, then of the loop first in its body, if any.
    const char* outer;
    const char* inner;
};

const TimesCase kCases[] = {
    // Formed from two copies, then extended by a third.
    {"ABABAB",
     {0, 4, 10, 13, 20, 30},
     "start=0 total=30 n=3 sum=17 min=3 mean=5.667 max=10 sd=3.091 slowest=3 squares=125",
     nullptr},
    // A body of one event lasts nothing; the time between iterations is the total's.
    {"AAA",
     {10, 15, 30},
     "start=10 total=20 n=3 sum=0 min=0 mean=0.000 max=0 sd=0.000 slowest=1 "
     "squares=0",
     nullptr},
    // The clock goes back inside the first iteration.
    {"ABAB",
     {10, 5, 20, 30},
     "start=10 total=20 n=2 sum=5 min=-5 mean=2.500 max=10 sd=7.500 slowest=2 squares=125",
     nullptr},
    // Copies that hold loops: the inner loop kept takes in the iterations of the one dropped,
    // the earlier first, and the time of both executions.
    {"ACACBACACB",
     {0, 1, 2, 5, 6, 10, 12, 13, 14, 20},
     "start=0 total=20 n=2 sum=16 min=6 mean=8.000 max=10 sd=2.000 slowest=2 squares=136",
     "start=0 total=9 n=4 sum=7 min=1 mean=1.750 max=3 sd=0.829 slowest=2 squares=15"},
};

TEST(LoopTimes, IterationsOfFoldedLoops) {
    for (const TimesCase& c : kCases) {
        SCOPED_TRACE(c.letters);
        std::vector<Event> events;
        for (std::size_t i = 0; c.letters[i]; ++i)
            events.push_back({c.letters[i], c.times.at(i)});
        TimedLetters fold;
        for (Event& event : events)
            fold.append(&event);
        ASSERT_EQ(fold.size(), 1u);
        ASSERT_TRUE(fold.item(0).isLoop());
        const Loop* loop = fold.item(0).loop();
        ASSERT_NE(loop->times(), nullptr);
        EXPECT_EQ(formatLoopTimes(*loop->times()), c.outer);
        if (!c.inner)
            continue;
        ASSERT_TRUE(loop->body(0).isLoop());
        EXPECT_EQ(formatLoopTimes(*loop->body(0).loop()->times()), c.inner);
    }
}

TEST(LoopTimes, WrittenFormReadsBackExactly) {
    LoopTimes times;
    times.first = 18446744073709551000ull;
    times.last = times.first + 5;
    times.otherTotal = -(static_cast<__int128>(1) << 80);
    times.iterations.count = 4000000000000ull;
    times.iterations.sum = -(static_cast<__int128>(1) << 70) - 3;
    times.iterations.squares = (static_cast<unsigned __int128>(1) << 127) + 7;
    times.iterations.min = INT64_MIN + 1;
    times.iterations.max = INT64_MAX;
    times.iterations.slowest = 3999999999999ull;
    const std::string text = formatLoopTimes(times);
    LoopTimes read;
    ASSERT_TRUE(parseLoopTimes(text.data(), text.data() + text.size(), read)) << text;
    EXPECT_EQ(read.first, times.first);
    EXPECT_TRUE(read.total() == times.total());
    EXPECT_EQ(read.iterations.count, times.iterations.count);
    EXPECT_TRUE(read.iterations.sum == times.iterations.sum);
    EXPECT_TRUE(read.iterations.squares == times.iterations.squares);
    EXPECT_EQ(read.iterations.min, times.iterations.min);
    EXPECT_EQ(read.iterations.max, times.iterations.max);
    EXPECT_EQ(read.iterations.slowest, times.iterations.slowest);
    EXPECT_EQ(formatLoopTimes(read), text);
}

TEST(LoopTimes, IncompleteOrBadLinesAreRefused) {
    const char* const bad[] = {
        // squares missing
        "start=1 total=2 n=1 sum=2 min=2 mean=2.000 max=2 sd=0.000 slowest=1",
        "start=1 total=2 n=1 sum=2 min=2 max=2 slowest=1 squares=x4",
        "start=-1 total=2 n=1 sum=2 min=2 max=2 slowest=1 squares=4",
        // the slowest of one iteration cannot be the second
        "start=1 total=2 n=1 sum=2 min=2 max=2 slowest=2 squares=4",
        "start=1 total=2 n=1 sum=2 min=99999999999999999999 max=2 slowest=1 squares=4",
    };
    for (const char* line : bad) {
        LoopTimes read;
        read.first = 77;
        EXPECT_FALSE(parseLoopTimes(line, line + std::strlen(line), read)) << line;
        EXPECT_EQ(read.first, 77u) << line;
    }
}

} // namespace
