#include "objectpool.h"

#include "prefetch.h"
#include "sanitizer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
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

constexpr std::size_t prefetchAhead = 1024;

// Divides chunkSize; a power of two, since a block finds its segment by its address. Small,
// since an object kept long keeps its whole segment.
constexpr std::size_t segmentSize = 16 << 10;

// Blocks are released on any thread (objectholds.h), cut on the reader's only. While blocks are
// still cut from a segment, live counts down from zero with each release; the cut ones are added
// once it is done, so that cutting a block touches nothing shared. It reaches zero once, on the
// thread that frees it.
struct Segment {
    std::atomic<std::int64_t> live{0};
};

struct SizeClass {
    Segment* segment = nullptr;
    std::int64_t cut = 0; // blocks of segment
    bool reused = false;  // segment was cut before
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
        ++sizeClass.cut;
        // A segment used again was last written on other threads (objectholds.h): its lines
        // asked for ahead of the reader's writes keep them from waiting in line.
        if (sizeClass.reused)
            prefetchForWrite(sizeClass.next + prefetchAhead);
        return block;
    }

    void setPrefaulting(bool enabled) { prefaulter_.setEnabled(enabled); }

    // From any thread.
    void release(void* pointer, std::size_t) {
        Segment* segment = segmentOf(pointer);
        if (batch_.on)
            batch_.add(segment, *this);
        else
            releaseBlocks(segment, 1);
    }

    void releaseBlocks(Segment* segment, std::int64_t count) {
        if (segment->live.fetch_sub(count, std::memory_order_acq_rel) == count)
            freeSegment(segment);
    }

    // A thread that releases many blocks at once counts them per segment and gives each
    // segment its count together: one atomic operation per segment instead of one per block.
    struct Batch {
        static constexpr std::size_t slots = 8;
        Segment* segments[slots] = {};
        std::int64_t counts[slots] = {};
        std::size_t evict = 0;
        bool on = false;

        void add(Segment* segment, Pool& pool) {
            for (std::size_t i = 0; i < slots; ++i) {
                if (segments[i] == segment) {
                    ++counts[i];
                    return;
                }
            }
            const std::size_t slot = evict++ % slots;
            if (segments[slot])
                pool.releaseBlocks(segments[slot], counts[slot]);
            segments[slot] = segment;
            counts[slot] = 1;
        }
        void flush(Pool& pool) {
            for (std::size_t i = 0; i < slots; ++i) {
                if (segments[i])
                    pool.releaseBlocks(segments[i], counts[i]);
                segments[i] = nullptr;
            }
        }
    };
    static thread_local Batch batch_;

private:
    // The header takes the first block's room; blocks start behind it.
    static constexpr std::size_t headerRoom = 64;

    static std::size_t classOf(std::size_t size) { return (size + granularity - 1) / granularity; }
    static Segment* segmentOf(void* block) {
        return reinterpret_cast<Segment*>(reinterpret_cast<std::uintptr_t>(block) &
                                          ~(segmentSize - 1));
    }

    void freeSegment(Segment* segment) {
        std::lock_guard<std::mutex> lock(freeMutex_);
        freeSegments_.push_back(segment);
    }

    Segment* takeFreeSegment() {
        std::lock_guard<std::mutex> lock(freeMutex_);
        if (freeSegments_.empty())
            return nullptr;
        Segment* segment = freeSegments_.back();
        freeSegments_.pop_back();
        return segment;
    }

    void startSegment(SizeClass& sizeClass) {
        if (Segment* old = sizeClass.segment) {
            if (old->live.fetch_add(sizeClass.cut, std::memory_order_acq_rel) + sizeClass.cut == 0)
                freeSegment(old);
        }
        char* fresh = nullptr;
        Segment* segment = takeFreeSegment();
        if (!segment) {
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
        sizeClass.cut = 0;
        sizeClass.reused = fresh == nullptr;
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
    std::mutex freeMutex_;
    std::vector<Segment*> freeSegments_;
    Prefaulter prefaulter_;
};

thread_local Pool::Batch Pool::batch_;

// Never destroyed: objects of static lifetime elsewhere may still be released late. Made at the
// first use, nearly always the reader's first allocation (a stage that releases nothing may get
// here first).
std::atomic<Pool*> poolInstance{nullptr};

__attribute__((noinline)) Pool& makePool() {
    static Pool* instance = new Pool;
    poolInstance.store(instance, std::memory_order_release);
    return *instance;
}

// Every allocation passes here: no guard of a function's static on the way (the load is a plain
// one on this processor).
inline Pool& pool() {
    Pool* instance = poolInstance.load(std::memory_order_acquire);
    return instance ? *instance : makePool();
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

void poolBatchReleases(bool on) {
    if (bypass)
        return;
    Pool& instance = pool();
    if (!on)
        Pool::batch_.flush(instance);
    Pool::batch_.on = on;
}

void setPoolPrefaulting(bool enabled) {
    pool().setPrefaulting(enabled);
}
