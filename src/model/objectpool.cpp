#include "objectpool.h"

#include "sanitizer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr std::size_t granularity = 8;
constexpr std::size_t largestPooled = 256;
constexpr std::size_t classCount = largestPooled / granularity + 1;
constexpr std::size_t chunkSize = 2 << 20;
// Divides chunkSize.
constexpr std::size_t stretchAhead = 64 << 10;

// Divides chunkSize; a power of two, since a block finds its segment by its address. Small,
// since an object kept long keeps its whole segment.
constexpr std::size_t segmentSize = 16 << 10;

struct Segment {
    std::size_t live = 0;
    // Blocks are still cut from it.
    bool current = false;
};

struct SizeClass {
    Segment* segment = nullptr;
    char* next = nullptr; // unused rest of the current segment
    char* end = nullptr;
    // The class's own chunk, cut into segments in order, so that a class that takes only
    // fresh memory (a trace held whole) writes it from one end to the other, as the
    // processor's prefetching likes; and its pages asked for ahead up to prefaulted.
    char* freshNext = nullptr;
    char* freshEnd = nullptr;
    char* prefaulted = nullptr;
};

// Takes the page faults of fresh memory on a thread of its own. The first touch of every page
// traps into the kernel, which clears the page and accounts for it; on long traces that took a
// quarter of the reader's time. The pool asks for the pages a short stretch ahead of its
// allocations, so that little memory is taken before it is needed; what the thread has not
// done yet when the reader gets there, the reader's own touch does as before.
class Prefaulter {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Called by the pool's thread only.
    void ask(char* from, std::size_t length) {
        if (!enabled_)
            return;
        if (!started_) {
            started_ = true;
            try {
                // Left running to the end of the process, like the pool it serves.
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                unavailable_ = true; // the reader takes its faults itself, as before
            }
        }
        if (unavailable_)
            return;
        const std::size_t asked = asked_.load(std::memory_order_relaxed);
        // Far behind, the thread would only touch pages the reader has touched already.
        if (asked - done_.load(std::memory_order_acquire) == ringSize)
            return;
        ring_[asked % ringSize] = {from, length};
        asked_.store(asked + 1, std::memory_order_release);
    }

private:
    struct Stretch {
        char* from;
        std::size_t length;
    };
    static constexpr std::size_t ringSize = 64;

    // Looks for work every few microseconds rather than being woken: a wake-up per stretch
    // cost the reader more than the faults it saved. Idle, it looks less and less often.
    void run() {
        auto pause = std::chrono::microseconds(20);
        for (;;) {
            const std::size_t done = done_.load(std::memory_order_relaxed);
            if (done == asked_.load(std::memory_order_acquire)) {
                std::this_thread::sleep_for(pause);
                pause = std::min(pause * 2, std::chrono::microseconds(10000));
                continue;
            }
            pause = std::chrono::microseconds(20);
            const Stretch stretch = ring_[done % ringSize];
#ifdef MADV_POPULATE_WRITE
            // A kernel that does not know the advice leaves the faults to the reader.
            madvise(stretch.from, stretch.length, MADV_POPULATE_WRITE);
#endif
            done_.store(done + 1, std::memory_order_release);
        }
    }

    Stretch ring_[ringSize];
    std::atomic<std::size_t> asked_{0};
    std::atomic<std::size_t> done_{0};
    bool started_ = false;
    bool unavailable_ = false;
    bool enabled_ = true;
};

// Blocks of one size are cut from segments of their own, one after the other. A segment
// counts its live blocks, and goes back to the pool whole once none is left, to be cut again
// for any size; a released block is never handed out again before that. A trace streaming
// through memory releases most objects soon after making them, while the threads that fold and
// write still read their neighbours: handing out a released block at once put the reader's
// writes among the lines those threads read, which cost more than the rest of the release.
class Pool {
public:
    ~Pool() {
        for (char* chunk : chunks_)
            munmap(chunk, chunkSize + segmentSize);
    }

    void* allocate(std::size_t size) {
        const std::size_t index = classOf(size);
        SizeClass& sizeClass = classes_[index];
        const std::size_t blockSize = index * granularity;
        if (static_cast<std::size_t>(sizeClass.end - sizeClass.next) < blockSize)
            startSegment(sizeClass);
        void* block = sizeClass.next;
        sizeClass.next += blockSize;
        ++segmentOf(block)->live;
        return block;
    }

    void setPrefaulting(bool enabled) { prefaulter_.setEnabled(enabled); }

    void release(void* pointer, std::size_t) {
        Segment* segment = segmentOf(pointer);
        if (--segment->live == 0 && !segment->current)
            freeSegments_.push_back(segment);
    }

private:
    // The header takes the first block's room; blocks start behind it.
    static constexpr std::size_t headerRoom = 64;

    static std::size_t classOf(std::size_t size) { return (size + granularity - 1) / granularity; }
    static Segment* segmentOf(void* block) {
        return reinterpret_cast<Segment*>(reinterpret_cast<std::uintptr_t>(block) &
                                          ~(segmentSize - 1));
    }

    void startSegment(SizeClass& sizeClass) {
        if (sizeClass.segment) {
            Segment* old = sizeClass.segment;
            old->current = false;
            if (old->live == 0)
                freeSegments_.push_back(old);
        }
        Segment* segment;
        char* fresh = nullptr;
        if (!freeSegments_.empty()) {
            segment = freeSegments_.back();
            freeSegments_.pop_back();
        } else {
            if (sizeClass.freshNext == sizeClass.freshEnd)
                mapChunk(sizeClass);
            fresh = sizeClass.freshNext;
            sizeClass.freshNext += segmentSize;
            segment = reinterpret_cast<Segment*>(fresh);
            // Fresh pages are asked for a stretch ahead of the segments cut.
            while (sizeClass.prefaulted < sizeClass.freshEnd &&
                   sizeClass.prefaulted < sizeClass.freshNext + stretchAhead) {
                prefaulter_.ask(sizeClass.prefaulted, stretchAhead);
                sizeClass.prefaulted += stretchAhead;
            }
        }
        new (segment) Segment;
        segment->current = true;
        char* base = reinterpret_cast<char*>(segment);
        sizeClass.segment = segment;
        sizeClass.next = base + headerRoom;
        sizeClass.end = base + segmentSize;
    }

    void mapChunk(SizeClass& sizeClass) {
        // Room to align the segments to their size.
        void* memory = mmap(nullptr, chunkSize + segmentSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        char* chunk = static_cast<char*>(memory);
        chunks_.push_back(chunk);
        const std::uintptr_t aligned =
            (reinterpret_cast<std::uintptr_t>(chunk) + segmentSize - 1) & ~(segmentSize - 1);
        sizeClass.freshNext = reinterpret_cast<char*>(aligned);
        sizeClass.freshEnd = sizeClass.freshNext + chunkSize;
        sizeClass.prefaulted = sizeClass.freshNext;
    }

    SizeClass classes_[classCount];
    std::vector<char*> chunks_;
    std::vector<Segment*> freeSegments_;
    Prefaulter prefaulter_;
};

Pool& pool() {
    // Never destroyed: objects of static lifetime elsewhere may still be released late.
    static Pool* instance = new Pool;
    return *instance;
}

// Under AddressSanitizer every object gets its own allocation, so that the sanitizer still
// sees each object's bounds and lifetime.
constexpr bool bypass = underAddressSanitizer;

} // namespace

void* poolAllocate(std::size_t size) {
    if (bypass || size > largestPooled || size == 0)
        return ::operator new(size);
    return pool().allocate(size);
}

void poolRelease(void* pointer, std::size_t size) {
    if (!pointer)
        return;
    if (bypass || size > largestPooled || size == 0) {
        ::operator delete(pointer);
        return;
    }
    pool().release(pointer, size);
}

void setPoolPrefaulting(bool enabled) {
    pool().setPrefaulting(enabled);
}
