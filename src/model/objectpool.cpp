#include "objectpool.h"

#include "sanitizer.h"

#include <atomic>
#include <chrono>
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

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr; // unused rest of the newest chunk
    char* end = nullptr;
    char* prefaulted = nullptr; // pages up to here were asked for ahead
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

class Pool {
public:
    ~Pool() {
        for (char* chunk : chunks_)
            munmap(chunk, chunkSize);
    }

    void* allocate(std::size_t size) {
        SizeClass& sizeClass = classes_[classOf(size)];
        if (FreeBlock* block = sizeClass.free) {
            sizeClass.free = block->next;
            return block;
        }
        const std::size_t blockSize = classOf(size) * granularity;
        if (static_cast<std::size_t>(sizeClass.end - sizeClass.next) < blockSize) {
            void* memory = mmap(nullptr, chunkSize, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                throw std::bad_alloc();
            char* chunk = static_cast<char*>(memory);
            chunks_.push_back(chunk);
            sizeClass.next = chunk;
            sizeClass.end = chunk + chunkSize;
            sizeClass.prefaulted = chunk;
        }
        void* block = sizeClass.next;
        sizeClass.next += blockSize;
        if (sizeClass.prefaulted < sizeClass.end &&
            sizeClass.prefaulted < sizeClass.next + stretchAhead) {
            prefaulter_.ask(sizeClass.prefaulted, stretchAhead);
            sizeClass.prefaulted += stretchAhead;
        }
        return block;
    }

    void setPrefaulting(bool enabled) { prefaulter_.setEnabled(enabled); }

    void release(void* pointer, std::size_t size) {
        SizeClass& sizeClass = classes_[classOf(size)];
        FreeBlock* block = static_cast<FreeBlock*>(pointer);
        block->next = sizeClass.free;
        sizeClass.free = block;
    }

private:
    static std::size_t classOf(std::size_t size) { return (size + granularity - 1) / granularity; }

    SizeClass classes_[classCount];
    std::vector<char*> chunks_;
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
