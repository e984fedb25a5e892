// Writing a folded trace: the items of the fold, loops as loop statements around their bodies.
//
// The fold hands over its top-level items; each loop is written as "LS count", its body and
// "LE" (a loop its input never closed without "LE", so that read back its body stands for
// itself once, as it did), nested loops inside it, on explicit stacks since loops nest as deep
// as the input says. A top-level loop is drawn on the lifeline its first object is drawn on,
// which a current-instance statement before its "LS" selects; so are the loops standing first in
// it, one in another; loops further in a body are drawn on none.
#pragma once

#include "loop.h"

#include <cstddef>
#include <cstdint>

class TDFInstance;
class TraceWriter;
class WorkerPool;

// Writes the head of the trace ("NT", after what a new trace carries from the ones before),
// then every item. With progress, a progress bar on the standard output follows the top level.
// threads and pool: the threads that write ahead and where they come from, as writeInRanges
// takes them.
void writeFolded(TraceWriter& writer, const LoopItem* items, std::size_t count, bool progress,
                 unsigned threads = 0);

// The same in parts, for a trace written as it is folded: the head, before the first item
// (null for a trace of none), then the items part by part. Without the clock kept, the parts
// give the bytes of one writeFolded; with it, each item looks ahead only within its part.
void writeFoldedHead(TraceWriter& writer, const LoopItem* first);
void writeFoldedItems(TraceWriter& writer, const LoopItem* items, std::size_t count, bool progress,
                      unsigned threads = 0, WorkerPool* pool = nullptr);

// The time of the first statement that writing the item stamps, when the clock is kept; false
// when it stamps none.
bool firstStampTime(LoopItem item, uint64_t& time);

// The lifeline a loop is drawn on: that of the object at the bottom of the chain of loops
// standing first in it; null when there is none or it is drawn on no lifeline.
TDFInstance* loopLifeline(const Loop* loop);
