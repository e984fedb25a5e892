// Written in ranges on several threads, a trace is byte for byte what writing it object after
// object gives, also where ranges must be written again (a block introduced late, a range
// that never selects a lifeline).
#include "rangewriter.h"

#include "objects.h"
#include "trace_fixture.h"
#include "traceoutput.h"
#include "workerpool.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <thread>

namespace {

using tracefixture::afterBlocks;

// Statements on the lifelines 1 and 2 of static instance 10 and model 5 of block 1 1; the
// pieces may also select block 1 2 (static instance 20, model 7) where the trace says.
// With timed, the clock before the pieces: mostly forward, now and then back or stepping by
// itself, and the heap size now and then.
std::string trace(unsigned seed, int statements, bool timed = false) {
    static const char* const pieces[] = {
        "ME 5 2\nMR 5\n",
        "CI 1\nAC \"a\" 1\n",
        "AC \"b\" 0\nAC \"c\" 0\n",
        "NO \"n\"\nME 5 2\nMR 5\n",
        "LK \"x\"\nAC \"l\" 2\n",
        // The second block, introduced wherever this first comes, then left again.
        "SF 2 1 2\nNI 20 3\nCI 3\nME 7 1\nMR 7\nCS 1\n",
        // A message that makes its target, which is then deleted.
        "CI 1\nME 5 9\nMR 5\nDI 9\n",
    };
    std::mt19937 random(seed);
    std::string text = "NI 10 1\nNI 10 2\nCI 1\n";
    std::uint64_t clock = 0;
    for (int i = 0; i < statements; ++i) {
        if (timed) {
            const unsigned roll = random() % 10;
            clock = roll == 0 && clock > 30 ? clock - 30 : clock + random() % 100;
            if (roll == 1)
                text += "TS " + std::to_string(random() % 4) + "\n";
            else if (roll != 2)
                text += "TM " + std::to_string(clock) + "\n";
            if (roll == 3)
                text += "HS " + std::to_string(random() % 1000) + "\n";
        }
        text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    }
    return text;
}

// Keeping the clock too, where what a range writes depends on the clock, step and heap size
// the ranges before leave.
TEST(WriteInRanges, WritesWhatWritingInOrderWrites) {
    // Threads started for each call, and threads kept from call to call.
    WorkerPool kept(4);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const bool timed = seed > 30;
        auto fixture = afterBlocks();
        fixture->feed(trace(seed, 40 + static_cast<int>(seed % 30) * 7, timed));
        ASSERT_EQ(fixture->diagnostics(), "");
        const ChunkedList<TDFObject*>& objects = fixture->loader().objects();
        auto writeItem = [&](TraceWriter& writer, std::size_t i) {
            if (writer.timed())
                writer.lookAhead(i, objects.size(), [&](std::size_t j, uint64_t& time) {
                    return TraceWriter::firstStampTime(objects[j], time);
                });
            writer.writeObject(objects[i]);
        };

        StringTraceOutput inOrder;
        {
            TraceWriter writer(inOrder);
            writer.setTimed(timed);
            for (std::size_t i = 0; i < objects.size(); ++i)
                writeItem(writer, i);
        }
        for (std::size_t rangeItems : {1u, 2u, 3u, 7u}) {
            for (unsigned threads : {2u, 3u, 4u}) {
                for (WorkerPool* pool : {static_cast<WorkerPool*>(nullptr), &kept}) {
                    SCOPED_TRACE(testing::Message()
                                 << "seed " << seed << " range " << rangeItems << " threads "
                                 << threads << (pool ? " kept" : ""));
                    StringTraceOutput inRanges;
                    TraceWriter writer(inRanges);
                    writer.setTimed(timed);
                    writeInRanges(writer, objects.size(), writeItem, false, rangeItems, threads,
                                  pool);
                    ASSERT_EQ(inRanges.text(), inOrder.text());
                }
            }
        }
    }
}

// Running out of memory while writing, on the caller's thread or on a worker's, ends the
// writing with the failure while the other threads are still at work; threads kept serve the
// next writing.
TEST(WriteInRanges, HandsOnAFailureOfAnyThread) {
    auto fixture = afterBlocks();
    fixture->feed(trace(1, 300));
    const ChunkedList<TDFObject*>& objects = fixture->loader().objects();
    ASSERT_GT(objects.size(), 300u);
    const std::thread::id caller = std::this_thread::get_id();
    WorkerPool kept(4);
    StringTraceOutput inOrder;
    {
        TraceWriter writer(inOrder);
        for (std::size_t i = 0; i < objects.size(); ++i)
            writer.writeObject(objects[i]);
    }
    for (WorkerPool* pool : {static_cast<WorkerPool*>(nullptr), &kept}) {
        for (bool onCaller : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (onCaller ? "caller" : "worker") << (pool ? " kept" : ""));
            auto writeItem = [&](TraceWriter& writer, std::size_t i) {
                if (i >= 60 && (std::this_thread::get_id() == caller) == onCaller)
                    throw std::bad_alloc();
                writer.writeObject(objects[i]);
            };
            StringTraceOutput output;
            TraceWriter writer(output);
            EXPECT_THROW(writeInRanges(writer, objects.size(), writeItem, false, 3, 4, pool),
                         std::bad_alloc);
        }
    }
    StringTraceOutput after;
    TraceWriter writer(after);
    writeInRanges(
        writer, objects.size(),
        [&](TraceWriter& itemWriter, std::size_t i) { itemWriter.writeObject(objects[i]); }, false,
        3, 4, &kept);
    EXPECT_EQ(after.text(), inOrder.text());
}

} // namespace
