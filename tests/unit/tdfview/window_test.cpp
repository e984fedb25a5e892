// Choosing the window of a trace, and what the events before it leave open.
#include "view_fixture.h"

#include "objects.h"

namespace {

using viewtest::Trace;

TEST(Window, Choice) {
    struct Row {
        size_t total;
        uint64_t from;
        bool countGiven;
        uint64_t count;
        size_t first;
        size_t end;
    };
    // The end is exclusive: from 3 with count 4 gives 3 to 7. Without a given count the window
    // runs to the last object, and a start past the end gives an empty window at 10. In the last
    // row 2 + UINT64_MAX would wrap to 1, yet the end must be 10.
    const Row rows[] = {
        {10, 0, false, 0, 0, 10},   {10, 3, true, 4, 3, 7}, {10, 8, true, 5, 8, 10},
        {10, 12, false, 0, 10, 10}, {0, 0, false, 0, 0, 0}, {10, 2, true, UINT64_MAX, 2, 10},
    };
    for (const Row& row : rows) {
        const TraceWindow window = chooseWindow(row.total, row.from, row.countGiven, row.count);
        EXPECT_EQ(window.first, row.first) << row.from;
        EXPECT_EQ(window.end, row.end) << row.from;
        EXPECT_EQ(window.total, row.total);
    }
}

TEST(Window, OpenLoopsAndCallsBeforeIt) {
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nLS 2\nME 10 2\nLS 3\nME 11 1\nMR\n");
    const auto& objects = trace.objects();
    // Passing the full size scans the whole trace, as if the window began after its last object.
    // Open loops come outermost first.
    const WindowStart start = scanBefore(objects, objects.size());
    ASSERT_EQ(start.openLoops.size(), 2u);
    EXPECT_EQ(start.openLoops[0]->loopPath, QStringLiteral("1"));
    EXPECT_EQ(start.openLoops[1]->loopPath, QStringLiteral("1.1"));
    // The call to b is open; the call back to a was returned.
    ASSERT_EQ(start.openMessages.size(), 1u);
    EXPECT_EQ(start.openMessages[0]->target->instanceId, 2);
}

TEST(Window, CallsToDeletedLifelinesAreNotOpen) {
    // No MR follows the call, so only the deletion of its target can end it.
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nME 10 2\nDI 2\n");
    EXPECT_TRUE(scanBefore(trace.objects(), trace.objects().size()).openMessages.empty());
}

TEST(Window, OnlyTheMostRecentOpenCallsAreKept) {
    std::string lines = "NI 1 1\nNI 2 2\nCI 1\n";
    // Without returns every call stays open, 50 more than the cap.
    for (size_t i = 0; i < maxOpenAtStart + 50; ++i)
        lines += i % 2 ? "ME 10 1\n" : "ME 10 2\n";
    Trace trace(lines);
    const WindowStart start = scanBefore(trace.objects(), trace.objects().size());
    ASSERT_EQ(start.openMessages.size(), maxOpenAtStart);
    // Compares pointers: the newest call must be kept, and stand last.
    EXPECT_EQ(start.openMessages.back(), trace.objects().back());
}

} // namespace
