// The events of a trace with its loops unrolled, as one canonical text.
//
// Each loop statement is expanded: each body repeated its iteration count (a loop of 0
// iterations counts once, as the reader counts it, and so does a loop start never closed),
// nested loops within it too. Two traces that describe the same run, one folded and one
// written out in full, therefore give the same lines.
//
// A line is the event in the run form of objectdump.h: what a rewrite of the trace keeps of it.
// Everything is named by what survives a rewrite (identification numbers of blocks, static and
// dynamic numbers, style numbers, texts) or by the position of an event in the unrolled
// sequence (@12), never by address. A lifeline number used again after a deletion names a new
// lifeline, so a reference carries its generation: i7.0, then i7.1.
//
// The reader decides once, for a loop body, who sends, which thread runs and which message a
// return closes; in the unrolled sequence each copy of a return is resolved again by the
// reader's rule (the newest open message of its thread and block, of its model when it named
// one), and each deletion's destructor return likewise: that is the position a return's "of"
// and a deletion's "return" name. Where the two disagree on the first copy, the one the reader
// resolved, it did not read the loops before as their bodies repeated: the expansion says so.
//
// Loops nest as deep as the trace says, so the expansion walks with explicit stacks.
#pragma once

#include "chunkedlist.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDFObject;

struct Expansion {
    // The events of the unrolled trace, saturated at the limit + 1.
    uint64_t events = 0;
    // Nothing was described: the trace unrolls to more events than the limit.
    bool tooLarge = false;
    // Where the reader resolved a first copy otherwise than the unrolled sequence says, the
    // first such place; empty when none.
    std::string problem;
};

// Describes every event of the unrolled trace, one line each, handing the text to sink in
// pieces of some tens of kilobytes; first counts them, and describes nothing when there are
// more than limit. With times, each line ends with the event's time and heap size.
Expansion expandTrace(const ChunkedList<TDFObject*>& objects, uint64_t limit,
                      const std::function<void(const std::string&)>& sink, bool times = false);

// The time of every event of the unrolled trace, in order (at most limit + 1 of them).
std::vector<uint64_t> eventTimes(const ChunkedList<TDFObject*>& objects, uint64_t limit);

// Checks the time statistics line ("OT time ...") of every loop of a folded trace against the
// durations that times give its iterations, times being those of the events of the unrolled
// trace (eventTimes of the trace that was folded): every figure must be exactly what the
// iterations of all the loop's executions give. Empty when all agree, else what differs first.
// loops counts the lines checked.
std::string checkLoopTimes(const ChunkedList<TDFObject*>& objects,
                           const std::vector<uint64_t>& times, uint64_t& loops);
