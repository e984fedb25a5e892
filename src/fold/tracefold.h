// Loop detection over trace objects.
//
// The generic engine folds opaque payloads; this adapter makes the payloads trace objects. It
// says when two objects stand for the same event (time and heap size never count), gives each
// object an equality key from what that equality looks at, keeps a message return from
// beginning a loop body, rebuilds the loops the trace already contains as loops of their own,
// with their bodies folded by a detection of their own. It exposes its items; the writer
// writes them (foldedwriter.h).
//
// Loops of the input nest as deep as the input says, so nothing here follows that nesting on
// the call stack: the open input loops form a chain of detections that add() reaches through a
// pointer to the innermost one.
#pragma once

#include "loopdetection.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TraceReader;
class TDFObject;
class TDFLoopStart;

// Equality keys of trace objects: a hash of what TraceFold::objectsEqual compares, or a number
// of its own for an object that equals none. Whoever computes the keys of a fold holds one.
// Reads only what the reader no longer changes once the object is announced (objects.h).
class ObjectKeys {
public:
    std::uint32_t operator()(const TDFObject* object);

private:
    std::uint32_t unique_ = 0;
};

class TraceFold : public LoopDetection {
public:
    // timed: the loops keep the durations of their iterations (looptimes.h); those of an input
    // loop come from its time statistics line, and loops formed inside one have none known,
    // since its body was read once with one time for all iterations.
    explicit TraceFold(int maxPatternLength, bool timed = false);
    ~TraceFold() override;

    // Feeds every object of the reader's trace, closes the input loops left open and computes
    // the statistics. With progress, a progress bar on the standard output follows the feed.
    void run(const TraceReader& reader, bool progress);

    // Feeds one object. A loop start opens an input loop whose objects are collected and
    // folded by a detection of their own; the matching loop end closes it into one loop item
    // at the enclosing level. A loop end with no loop open is an ordinary object.
    void add(TDFObject* object);
    // The same, with the object's key computed beforehand by an ObjectKeys.
    void add(TDFObject* object, std::uint32_t key);
    // Closes every input loop still open, innermost first, as its loop end would, so that no
    // object is lost to a loop start that was never closed. run() does this after the feed.
    void closeOpenLoops();

    // Do the two objects stand for the same event? a is the one that came earlier.
    static bool objectsEqual(const TDFObject* a, const TDFObject* b);

    // The detection collecting the innermost input loop open at this level, or null, and the
    // iteration count of that loop's start.
    const TraceFold* nested() const { return nested_; }
    std::uint32_t nestedIterations() const { return nestedIterations_; }

    // May a new loop body begin with this item? Not with a message return.
    bool canStartLoop(LoopItem first) override;

    // The final window of the top level (loopdetection.h) for a pattern limit.
    static std::size_t finalWindow(int maxPatternLength);

    // For a trace streamed through memory: the objects the fold is done with that no item
    // holds (the atoms of the copies folds drop, the loop statements it turns into loops) are
    // put at the end of out, from then on. Set before the first add.
    void setConsumed(std::vector<TDFObject*>* out) {
        consumed_ = out;
        setReportDrops(out != nullptr);
    }

protected:
    void payloadDropped(void* payload) override {
        consumed_->push_back(static_cast<TDFObject*>(payload));
    }
    // A hash of what objectsEqual compares; objects that equal none get numbers of their own.
    std::uint32_t payloadKey(const void* payload) override;
    bool payloadsEqual(const void* a, const void* b, std::uint32_t key) override;
    std::uint64_t payloadTime(const void* payload) override;

private:
    // Closes the innermost open input loop into the detection that encloses it; unclosed when
    // its input never closed it.
    void closeInnermost(bool unclosed);

    ObjectKeys keyOf_;
    TraceFold* nested_ = nullptr; // owned
    std::uint32_t nestedIterations_ = 0;
    // The loop start of that input loop.
    const TDFLoopStart* nestedStart_ = nullptr;
    // The detection whose nested_ is this one; null at the top.
    TraceFold* parent_ = nullptr;
    // The innermost open detection at or below this one, where add() delivers objects.
    TraceFold* innermost_ = this;
    std::vector<TDFObject*>* consumed_ = nullptr;
};
