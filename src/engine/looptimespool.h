// Where the times of loops live: chunks of memory whose pages are made present in one go.
//
// A fold that keeps time makes tens of thousands of loop times while the trace is read, on the
// thread that folds; taking the page faults of that memory one page at a time, beside the
// threads that read and prepare object memory, cost a tenth of a run. The chunks are mapped
// with their pages populated at once, and times given back are used again. The pool lives as
// long as the process.
#pragma once

struct LoopTimes;

// Zero-initialised times; throws std::bad_alloc when no memory is left.
LoopTimes* newLoopTimes();
void deleteLoopTimes(LoopTimes* times);
