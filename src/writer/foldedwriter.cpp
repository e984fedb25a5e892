/*
 * Turns the items of a fold into trace text: an item is either a trace object, which the
 * TraceWriter formats, or a loop, whose body is walked on a stack of frames. The head must go out
 * before the items. The items then pass through writeInRanges, which may write them on several
 * threads, each with its own writer and frames.
 */
#include "foldedwriter.h"

#include "looptimes.h"
#include "objects.h"
#include "rangewriter.h"
#include "textobjects.h"
#include "traceoutput.h"
#include "writer.h"

#include <vector>

namespace {

// The lifeline an object is drawn on, for the loop it begins.
TDFInstance* lifelineOf(const TDFObject* object) {
    switch (object->kind) {
    case ObjectKind::Message:
        return static_cast<const TDFMessage*>(object)->source;
    case ObjectKind::Note: {
        return static_cast<const TDFNote*>(object)->attachedLifeline();
    }
    case ObjectKind::Synchronisation: {
        const auto& instances = static_cast<const TDFSynchronisation*>(object)->instances;
        return instances && !instances->empty() ? instances->front() : nullptr;
    }
    case ObjectKind::Action:
        return static_cast<const TDFAction*>(object)->instance;
    default:
        return nullptr;
    }
}

// A loop being written. next is the index of the body item to take next, and lifeline is kept for
// a loop that stands first in the body.
struct Frame {
    const Loop* loop;
    int next;
    TDFInstance* lifeline;
};

// Writes one loop with everything nested in it.
void writeLoop(const Loop* loop, TraceWriter& writer, std::vector<Frame>& open) {
    TraceOutput& out = writer.stream();
    // next has already moved past the nested loop when this runs. In a body of loop, message,
    // loop, the first loop sees next at 1 and inherits the lifeline, while the last sees 3 and
    // gets null.
    auto begin = [&](const Loop* started) {
        // A loop standing first in the one just begun is drawn on the same lifeline, and one
        // further in a body on none: the chain is walked once.
        TDFInstance* lifeline = open.empty()            ? loopLifeline(started)
                                : open.back().next == 1 ? open.back().lifeline
                                                        : nullptr;
        writer.selectInstanceToShow(lifeline);
        const LoopTimes* times = writer.timed() ? started->times() : nullptr;
        // Tested before the push below, so only the outermost loop enters a body, matching the
        // single leave at stack size 1.
        if (open.empty())
            writer.enterLoopBody(times ? &times->first : nullptr);
        out << "LS ";
        out.writeUnsigned(started->iterations);
        out << "\n";
        if (times && times->iterations.known) {
            out << "OT time ";
            out << formatLoopTimes(*times);
            out << "\n";
        }
        open.push_back({started, 0, lifeline});
    };
    // The caller reuses the stack, and an exception during an earlier loop may have left frames on
    // it.
    open.clear();
    begin(loop);
    while (!open.empty()) {
        Frame& frame = open.back();
        if (frame.next == frame.loop->length()) {
            if (open.size() == 1) {
                const LoopTimes* times = writer.timed() ? frame.loop->times() : nullptr;
                writer.leaveLoopBody(times && !frame.loop->unclosed ? &times->last : nullptr);
            }
            if (!frame.loop->unclosed)
                out << "LE\n";
            open.pop_back();
            continue;
        }
        // Take the item and advance next before begin: its push_back may move the frames and leave
        // the reference dangling.
        const LoopItem item = frame.loop->body(frame.next++);
        if (item.isLoop())
            begin(item.loop());
        else
            writer.writeObject(static_cast<const TDFObject*>(item.payload()));
    }
}

} // namespace

bool firstStampTime(LoopItem item, uint64_t& time) {
    if (!item.isLoop())
        return TraceWriter::firstStampTime(static_cast<const TDFObject*>(item.payload()), time);
    // The loop's recorded times answer without a walk through its body; without them, time stays
    // untouched.
    const LoopTimes* times = item.loop()->times();
    if (!times)
        return false;
    time = times->first;
    return true;
}

TDFInstance* loopLifeline(const Loop* loop) {
    // An empty loop anywhere along the chain ends it, and the result is null.
    while (loop->length() > 0 && loop->body(0).isLoop())
        loop = loop->body(0).loop();
    return loop->length() > 0 ? lifelineOf(static_cast<const TDFObject*>(loop->body(0).payload()))
                              : nullptr;
}

void writeFolded(TraceWriter& writer, const LoopItem* items, std::size_t count, bool progress,
                 unsigned threads) {
    writeFoldedHead(writer, count > 0 ? items : nullptr);
    writeFoldedItems(writer, items, count, progress, threads);
}

void writeFoldedHead(TraceWriter& writer, const LoopItem* first) {
    // A trace that starts with a loop passes null, just as an empty one does.
    writer.writeTraceHead(
        first && !first->isLoop() ? static_cast<const TDFObject*>(first->payload()) : nullptr,
        true);
}

void writeFoldedItems(TraceWriter& writer, const LoopItem* items, std::size_t count, bool progress,
                      unsigned threads, WorkerPool* pool) {
    auto writeItem = [items, count](TraceWriter& itemWriter, std::size_t i) {
        // Each thread that writes items walks loops with frames of its own.
        thread_local std::vector<Frame> open;
        if (itemWriter.timed())
            itemWriter.lookAhead(i, count, [items](std::size_t j, uint64_t& time) {
                return firstStampTime(items[j], time);
            });
        if (items[i].isLoop())
            writeLoop(items[i].loop(), itemWriter, open);
        else
            itemWriter.writeObject(static_cast<const TDFObject*>(items[i].payload()));
    };
    // The 0 selects the default of 16384 items a range, so fewer than 65536 items are written on
    // the caller's thread alone.
    writeInRanges(writer, count, writeItem, progress, 0, threads, pool);
}
