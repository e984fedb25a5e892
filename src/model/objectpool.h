// Memory for trace objects.
//
// A trace is tens of millions of small objects of a dozen sizes, made one after the other and
// released together, or (streaming through memory) soon after one another. The general
// allocator spends a header and a search on each; this pool hands out blocks of each size from
// segments with nothing in between, and takes a segment back whole once all its blocks are
// released. Blocks are taken on one thread, the reader's, and released on any.
#pragma once

#include <cstddef>

void* poolAllocate(std::size_t size);
void poolRelease(void* pointer, std::size_t size);
// On: the calling thread's releases are counted and handed back together, until it turns them
// off again; for a thread that releases many objects at once.
void poolBatchReleases(bool on);
// Whether a thread of its own takes the page faults of fresh memory ahead of the reader (the
// default); set before the first allocation, for a run bound to fewer threads.
void setPoolPrefaulting(bool enabled);
