/*
 * Obtains, enlarges and returns anonymous memory mappings for ItemArray, passing the size rounded
 * to whole pages back through the reference, since later calls need it.
 */
#include "itemarray.h"

#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t roundUp(std::size_t bytes) {
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // With pages of 4096 bytes, 4097 gives 8192 while 4096 stays as it is.
    return (bytes + page - 1) / page * page;
}

} // namespace

void* MappedMemory::map(std::size_t& bytes) {
    bytes = roundUp(bytes);
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    return memory;
}

void* MappedMemory::grow(void* memory, std::size_t oldBytes, std::size_t& newBytes) {
    newBytes = roundUp(newBytes);
#ifdef MREMAP_MAYMOVE
    void* grown = mremap(memory, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    return grown;
#else
    // Mapped before the old memory is released, so a failure here leaves the old contents intact.
    void* grown = map(newBytes);
    std::memcpy(grown, memory, oldBytes);
    unmap(memory, oldBytes);
    return grown;
#endif
}

void MappedMemory::unmap(void* memory, std::size_t bytes) {
    munmap(memory, bytes);
}
