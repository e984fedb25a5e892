// The object pool: blocks cut on one thread and released on another give their segments back.
#include "objectpool.h"
#include "sanitizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr std::uintptr_t segmentSize = 16 << 10;

std::uintptr_t segmentOf(void* block) {
    return reinterpret_cast<std::uintptr_t>(block) & ~(segmentSize - 1);
}

struct Case {
    const char* name;
    bool batched; // released inside poolBatchReleases, as the streamed stages do
};

TEST(ObjectPool, SegmentsReleasedOnAnotherThreadAreCutAgain) {
    if (underAddressSanitizer)
        GTEST_SKIP() << "every object is its own allocation under AddressSanitizer";
    // Sizes of their own, so that no other test's blocks share their segments.
    const Case cases[] = {{"one at a time", false}, {"batched", true}};
    std::size_t size = 232;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some 13 segments; all but the last one blocks are still cut from are done with.
        std::vector<void*> blocks;
        std::set<std::uintptr_t> segments;
        for (int i = 0; i < 900; ++i) {
            blocks.push_back(poolAllocate(size));
            segments.insert(segmentOf(blocks.back()));
        }
        ASSERT_GE(segments.size(), 10u);
        std::thread([&blocks, &c, size] {
            if (c.batched)
                poolBatchReleases(true);
            for (void* block : blocks)
                poolRelease(block, size);
            if (c.batched)
                poolBatchReleases(false);
        }).join();

        // Another size takes the freed segments before fresh memory (enough of it to take any
        // that other tests freed too).
        size += 8;
        std::set<std::uintptr_t> again;
        std::vector<void*> next;
        for (int i = 0; i < 3000; ++i) {
            next.push_back(poolAllocate(size));
            again.insert(segmentOf(next.back()));
        }
        std::size_t reused = 0;
        for (std::uintptr_t segment : again)
            reused += segments.count(segment);
        EXPECT_GE(reused, segments.size() - 1);
        for (void* block : next)
            poolRelease(block, size);
        size += 8;
    }
}

} // namespace
