/*
 * Serves small allocations from free lists, one for each block size, and passes other sizes on to
 * operator new. poolAllocate and poolRelease choose the way by size, so a block must be released
 * with the size it was allocated with. The pool reuses the last released block of a class first
 * and otherwise cuts a new one from a mapped chunk. Chunks stay mapped while the program runs, and
 * nothing here locks, so calls must not overlap between threads.
 */
#include "objectpool.h"

#include "sanitizer.h"

#include <cstdlib>
#include <new>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr std::size_t granularity = 8;
constexpr std::size_t largestPooled = 256;
// 256 / 8 + 1 is 33: classes 1 to 32 hold blocks of 8 to 256 bytes, and class 0 stays empty
// because size 0 never reaches the pool.
constexpr std::size_t classCount = largestPooled / granularity + 1;
constexpr std::size_t chunkSize = 2 << 20;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr; // unused rest of the newest chunk
    char* end = nullptr;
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
        // A fresh class has next and end null, so its first request maps a chunk. Later, a rest
        // too small for a block is given up: blocks of 24 bytes leave 8 of the 2 MiB over.
        if (static_cast<std::size_t>(sizeClass.end - sizeClass.next) < blockSize) {
            void* memory = mmap(nullptr, chunkSize, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                throw std::bad_alloc();
            char* chunk = static_cast<char*>(memory);
            chunks_.push_back(chunk);
            sizeClass.next = chunk;
            sizeClass.end = chunk + chunkSize;
        }
        void* block = sizeClass.next;
        sizeClass.next += blockSize;
        return block;
    }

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
