// The part of a trace that one diagram shows.
//
// A diagram draws the events (trace objects, in reading order, counted from 0) from a first one
// up to a count. Whatever began before the window and still holds inside it (loops not yet
// ended, calls not yet returned) is found by one pass over the events before it, so that the
// diagram can show the frames and activations it is in the middle of.
#pragma once

#include "chunkedlist.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TDFLoopStart;
class TDFMessage;
class TDFObject;

// The most events one diagram draws. A browser still opens a picture of this many events
// comfortably; a longer trace is drawn in parts with --from and --count.
constexpr size_t maxDiagramEvents = 50000;

struct TraceWindow {
    size_t first = 0;
    // One past the last event drawn.
    size_t end = 0;
    // Events of the whole trace.
    size_t total = 0;

    size_t size() const { return end - first; }
};

// Events from, from + 1, ... of a trace of total events; count events (or up to the end when
// not given), cut at the end of the trace.
TraceWindow chooseWindow(size_t total, uint64_t from, bool countGiven, uint64_t count);

// Calls still open at a window's start that the diagram shows as activations: the most recent
// ones. A trace whose returns are missing may leave thousands open, and bars deeper than this
// would not tell anything more.
constexpr size_t maxOpenAtStart = 256;

// What the events before a window left open: the loops not yet ended, outermost first, and the
// messages not yet returned to lifelines not yet deleted, oldest first (at most
// maxOpenAtStart of them).
struct WindowStart {
    std::vector<const TDFLoopStart*> openLoops;
    std::vector<const TDFMessage*> openMessages;
};

WindowStart scanBefore(const ChunkedList<TDFObject*>& objects, size_t first);
