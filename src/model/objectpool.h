// Memory for trace objects.
//
// A trace is tens of millions of small objects of a dozen sizes, made one after the other and
// released together, or (streaming through memory) soon after one another. The general
// allocator spends a header and a search on each; this pool hands out blocks of each size from
// segments with nothing in between, and takes a segment back whole once all its blocks are
// released. Used from one thread, the reader's: the threads that fold and write only read the
// objects.
#pragma once

#include <cstddef>

void* poolAllocate(std::size_t size);
void poolRelease(void* pointer, std::size_t size);
// Whether a thread of its own takes the page faults of fresh memory ahead of the reader (the
// default); set before the first allocation, for a run bound to fewer threads.
void setPoolPrefaulting(bool enabled);
