// Writing a long sequence of trace items on several threads.
//
// Formatting the statements of tens of millions of objects is a good part of a run, and what
// an item writes depends on the items before it only through the writer's state: the current
// block and lifeline and the blocks introduced (writer.h). So the items are cut into ranges.
// The first range is written as usual; the others are written ahead on worker threads, each
// by a writer that takes up the output at a point it does not know. In order, every range is
// then joined to the output: the writer of the run writes its items up to where the worker's
// writer had come to know its state, and when both then stand in the same state, the worker's
// bytes from there on are the ones the run's writer would write. A range whose worker
// introduced a block, or never came to know its state, is written again by the run's writer.
// The output is byte for byte that of writing the items one after another.
#pragma once

#include <cstddef>
#include <functional>

class TraceWriter;
class WorkerPool;

// Writes item i of count through the writer given, for every i in order. writeItem is called
// from several threads at once, and must not change what other items write. With progress, a
// progress bar on the standard output follows the items, which are then written one after
// another, as they are with one thread or few items. rangeItems (items per range) is for
// tests; threads, the threads that write ranges ahead beside the caller's (fewer than 2 write
// on the caller's alone), bounds a run's threads and serves tests; 0 chooses for both.
// pool: where the threads come from, for a caller that writes again and again; without one,
// they are started for the call.
// The threads that write ranges when that many are asked for; 0 chooses as many as help.
unsigned rangeThreads(unsigned asked);

void writeInRanges(TraceWriter& writer, std::size_t count,
                   const std::function<void(TraceWriter&, std::size_t)>& writeItem, bool progress,
                   std::size_t rangeItems = 0, unsigned threads = 0, WorkerPool* pool = nullptr);
