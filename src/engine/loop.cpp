/*
 * Builds, measures and releases loops, each a single heap block with its header, items and keys,
 * and does the arithmetic that merges loop statistics and iteration times. Creation hashes the
 * keys and takes the depth from the items before copying both into the block, so neither is worked
 * out again later. Destruction and statistics walk nested loops with a heap-allocated stack, so
 * deep nesting cannot exhaust the call stack.
 */
#include "loop.h"

#include "looptimespool.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

void widenMax(std::int64_t& accumulator, std::int64_t value) {
    if (accumulator < 0 || accumulator < value)
        accumulator = value;
}

void widenMin(std::int64_t& accumulator, std::int64_t value) {
    // The marker -1 is below every real value, so it must be kept out here: merging 4 with -1
    // leaves 4. widenMax needs no such test.
    if (accumulator < 0 || (value >= 0 && value < accumulator))
        accumulator = value;
}

// Hash of a body: its length and its keys in order.
std::uint32_t hashBody(const std::uint32_t* keys, int length) {
    std::uint32_t hash = static_cast<std::uint32_t>(length);
    for (int i = 0; i < length; ++i)
        hash = hashCombine(hash, keys[i]);
    return hash;
}

} // namespace

void LoopStatistics::combine(const LoopStatistics& other) {
    loopCount += other.loopCount;
    widenMax(maxIterations, other.maxIterations);
    widenMin(minIterations, other.minIterations);
    widenMax(maxLoopLength, other.maxLoopLength);
    widenMin(minLoopLength, other.minLoopLength);
}

int loopDepthOver(const LoopItem* items, int length) {
    int deepest = 0;
    for (int i = 0; i < length; ++i) {
        if (items[i].isLoop() && items[i].loop()->depth() > deepest)
            deepest = items[i].loop()->depth();
    }
    return deepest + 1;
}

void IterationTimes::add(std::int64_t duration) {
    IterationTimes one;
    one.count = 1;
    one.sum = duration;
    // Widened before negating, because the most negative 64-bit duration has no positive 64-bit
    // counterpart. Its square, 2^126, still fits.
    const unsigned __int128 magnitude =
        duration < 0 ? static_cast<unsigned __int128>(-static_cast<__int128>(duration))
                     : static_cast<unsigned __int128>(duration);
    one.squares = magnitude * magnitude;
    one.min = one.max = duration;
    one.slowest = 1;
    append(one);
}

void IterationTimes::append(const IterationTimes& later) {
    // Runs before the early return, so even an empty part with unknown times clears the flag.
    known = known && later.known;
    if (later.count == 0)
        return;
    if (count == 0) {
        // The zeros in an empty record are not durations and must not enter the extremes, so later
        // is copied whole and the merged flag put back.
        const bool wasKnown = known;
        *this = later;
        known = wasKnown;
        return;
    }
    // Must precede the updates of max and count. With 3 iterations here and later's slowest at 2,
    // the place becomes 5; on a tie the earlier one stays.
    if (later.max > max)
        slowest = count + later.slowest;
    min = std::min(min, later.min);
    max = std::max(max, later.max);
    count += later.count;
    sum += later.sum;
    squares += later.squares;
}

Loop* Loop::create(const LoopItem* items, const std::uint32_t* keys, int length,
                   std::uint32_t iterations, bool timed) {
    const std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 0;
    void* memory = std::malloc(sizeof(Loop) + count * (sizeof(LoopItem) + sizeof(std::uint32_t)));
    if (!memory)
        throw std::bad_alloc();
    Loop* loop = new (memory) Loop(static_cast<int>(count), iterations, hashBody(keys, length),
                                   loopDepthOver(items, length));
    if (timed) {
        try {
            // Nothing has been copied yet, so on failure the caller still owns the nested loops.
            loop->times_ = newLoopTimes();
        } catch (...) {
            std::free(memory);
            throw;
        }
    }
    if (count) {
        // Copies the pointers, not the nested loops: from here on this loop releases them, and no
        // other owner may.
        std::memcpy(static_cast<void*>(loop->items()), items, count * sizeof(LoopItem));
        std::memcpy(loop->keys(), keys, count * sizeof(std::uint32_t));
    }
    return loop;
}

void Loop::destroy(Loop* loop) {
    // Loops still to release; their bodies are scanned before they go.
    std::vector<Loop*> pending{loop};
    while (!pending.empty()) {
        Loop* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < current->length_; ++i) {
            if (current->items()[i].isLoop())
                pending.push_back(current->items()[i].loop());
        }
        deleteLoopTimes(current->times_);
        current->~Loop();
        std::free(current);
    }
}

void Loop::destroyItems(const LoopItem* items, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].isLoop())
            destroy(items[i].loop());
    }
}

#if defined(__x86_64__)
static_assert(sizeof(Loop) <= 24, "a loop's header grew beyond 24 bytes");
#endif

std::uint32_t Loop::keyOf(std::uint32_t bodyHash, std::uint32_t iterations) {
    // Mixes the count in separately from the body hash, so a changed count needs no rehash of the
    // body.
    return hashCombine(bodyHash ^ 0x5bd1e995u, iterations);
}

LoopStatistics Loop::statistics() const {
    LoopStatistics result;
    std::vector<const Loop*> pending{this};
    while (!pending.empty()) {
        const Loop* current = pending.back();
        pending.pop_back();
        LoopStatistics own;
        own.loopCount = 1;
        own.maxIterations = own.minIterations = current->iterations;
        own.maxLoopLength = own.minLoopLength = current->length_;
        // Nested loops count once, whatever the repetitions around them: 3 iterations around a
        // loop of 5 give a count of 2, maximum 5 and minimum 3.
        result.combine(own);
        for (int i = 0; i < current->length_; ++i) {
            if (current->items()[i].isLoop())
                pending.push_back(current->items()[i].loop());
        }
    }
    return result;
}
