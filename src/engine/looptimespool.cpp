/*
 * Hands out and takes back slots for LoopTimes, carved from mapped chunks that are never unmapped.
 * A request takes the slot given back last, or else the next one of the current chunk, and maps a
 * new chunk only when both run out. One mutex guards the free list and the chunk pointers.
 */
#include "looptimespool.h"

#include "loop.h"

#include <sys/mman.h>

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::size_t chunkBytes = std::size_t(1) << 20;

struct Pool {
    std::mutex mutex;
    std::vector<LoopTimes*> free;
    char* next = nullptr;
    char* end = nullptr;
};

Pool& pool() {
    // Never destroyed: loops may outlive every static object.
    static Pool* const instance = new Pool;
    return *instance;
}

void* takeSlot(Pool& p) {
    if (!p.free.empty()) {
        void* slot = p.free.back();
        p.free.pop_back();
        return slot;
    }
    if (p.next == p.end) {
        void* chunk = mmap(nullptr, chunkBytes, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (chunk == MAP_FAILED)
            throw std::bad_alloc();
        p.next = static_cast<char*>(chunk);
        // Rounded down to whole slots, so that next lands exactly on end; with a partial slot left
        // over, the equality test above would miss the end of the chunk.
        p.end = p.next + chunkBytes / sizeof(LoopTimes) * sizeof(LoopTimes);
    }
    void* slot = p.next;
    p.next += sizeof(LoopTimes);
    return slot;
}

} // namespace

LoopTimes* newLoopTimes() {
    static_assert(4096 % alignof(LoopTimes) == 0 && sizeof(LoopTimes) % alignof(LoopTimes) == 0,
                  "slots of a chunk are aligned");
    Pool& p = pool();
    void* slot;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        slot = takeSlot(p);
    }
    return new (slot) LoopTimes();
}

void deleteLoopTimes(LoopTimes* times) {
    if (!times)
        return;
    times->~LoopTimes();
    Pool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.free.push_back(times);
}
