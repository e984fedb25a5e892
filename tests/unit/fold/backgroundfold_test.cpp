// The fold that follows the reader gives what a fold after the reading gives: the same items,
// statistics and progress bar, over the last trace only.
#include "backgroundfold.h"

#include "console.h"
#include "trace_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

using tracefixture::afterBlocks;
using tracefixture::written;

// Lifelines 1 and 2 of static instance 10 of block 1 1, whose models are 5 and 6.
const char* const kLifelines = "NI 10 1\nNI 10 2\nCI 1\n";

// Thousands of statements, far more than the reader announces at once: runs that repeat,
// input loops and statements that break them, with new traces where asked.
std::string trace(unsigned seed, int statements, int newTraceEvery) {
    static const char* const pieces[] = {"ME 5 2\nMR 5\n",         "ME 6 2\nME 5 1\nMR 5\nMR 6\n",
                                         "AC \"a\" 1\n",           "AC \"b\" 2\n",
                                         "LS 3\nAC \"a\" 1\nLE\n", "SY \"s\" 1 2\n"};
    std::mt19937 random(seed);
    std::string text = kLifelines;
    int piece = 0;
    for (int i = 0; i < statements; ++i) {
        if (newTraceEvery > 0 && i > 0 && i % newTraceEvery == 0)
            text += std::string("NT\nSF 1 1 1\n") + kLifelines;
        // Mostly the piece before, so that repetitions are long.
        if (random() % 4 == 0)
            piece = static_cast<int>(random() % (sizeof pieces / sizeof *pieces));
        text += pieces[piece];
    }
    return text;
}

struct Folded {
    std::string trace;
    std::string progress;
    LoopStatistics statistics;
};

Folded foldAfterReading(const std::string& lines, bool progress) {
    auto fixture = afterBlocks();
    fixture->feed(lines);
    EXPECT_EQ(fixture->diagnostics(), "");
    TraceFold detection(100);
    std::ostringstream out;
    std::ostringstream err;
    {
        ConsoleCapture capture(out, err);
        detection.run(fixture->loader(), progress);
    }
    return {written(detection), out.str(), detection.statistics()};
}

Folded foldWhileReading(const std::string& lines, bool progress) {
    auto fixture = afterBlocks();
    BackgroundFold fold(100);
    fixture->loader().setListener(&fold);
    fixture->feed(lines);
    fixture->loader().announceObjects();
    fixture->loader().setListener(nullptr);
    EXPECT_EQ(fixture->diagnostics(), "");
    std::ostringstream out;
    std::ostringstream err;
    TraceFold* detection;
    {
        ConsoleCapture capture(out, err);
        detection = &fold.finish(fixture->loader().objects().size(), progress);
    }
    return {written(*detection), out.str(), detection->statistics()};
}

struct Case {
    const char* name;
    unsigned seed;
    int statements;
    int newTraceEvery;
    bool progress;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

const Case kCases[] = {
    {"one trace", 1, 20000, 0, false},
    {"one trace with its progress bar", 2, 20000, 0, true},
    {"new traces drop what was folded before", 3, 30000, 7000, false},
    {"a new trace while the fold is busy, with the progress bar", 4, 9000, 6000, true},
    {"new traces, some too short to be announced", 8, 30000, 2000, false},
    {"a trace shorter than one announcement", 5, 40, 0, true},
    {"more objects than keys are computed ahead", 7, 50000, 0, false},
};

class BackgroundFoldCases : public testing::TestWithParam<Case> {};

TEST_P(BackgroundFoldCases, FoldsAsAfterTheReading) {
    const Case& c = GetParam();
    const std::string lines = trace(c.seed, c.statements, c.newTraceEvery);
    const Folded after = foldAfterReading(lines, c.progress);
    const Folded during = foldWhileReading(lines, c.progress);
    EXPECT_EQ(during.trace, after.trace);
    EXPECT_EQ(during.progress, after.progress);
    EXPECT_EQ(during.statistics.loopCount, after.statistics.loopCount);
    EXPECT_EQ(during.statistics.maxIterations, after.statistics.maxIterations);
    // The traces do repeat, so a fold that dropped everything would not pass as equal.
    EXPECT_GT(after.statistics.loopCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundFoldCases, testing::ValuesIn(kCases));

TEST(BackgroundFold, StopsWithoutFinishingWhenTheRunFails) {
    const std::string lines = trace(6, 20000, 0);
    auto fixture = afterBlocks();
    {
        BackgroundFold fold(100);
        fixture->loader().setListener(&fold);
        fixture->feed(lines);
        fixture->loader().setListener(nullptr);
    }
    // The stopped fold left the trace as it was: folded now, it gives the usual result.
    TraceFold detection(100);
    detection.run(fixture->loader(), false);
    EXPECT_EQ(written(detection), foldAfterReading(lines, false).trace);
}

} // namespace
