// Loop detection over trace objects.
//
// The generic engine folds opaque payloads; this adapter makes the payloads trace objects. It
// says when two objects stand for the same event (time and heap size never count), keeps a
// message return from beginning a loop body, rebuilds the loops the trace already contains as
// loops of their own, with their bodies folded by a detection of their own, and writes the
// folded sequence back through the trace writer.
//
// Loops of the input nest as deep as the input says, so nothing here follows that nesting on
// the call stack: the open input loops form a chain of detections that add() reaches through a
// pointer to the innermost one, and comparing, measuring, printing and writing loops walk
// their bodies with explicit stacks.
#pragma once

#include "loopdetect.h"

#include <cstdint>
#include <ostream>

class TDFInstance;
class TDFLoader;
class TDFObject;
class TDFWriter;

// An atom standing for one trace object, which it does not own.
class TDFAtom : public Atom {
public:
    TDFAtom(LoopItem* prev, TDFObject* object, LoopItem* next);

    TDFObject* object() const { return static_cast<TDFObject*>(payload); }

    void print(std::ostream& stream) const override;
    // The two objects count as the same event (TDFLoopDetection::objectsEqual).
    bool equals(const LoopItem* other) const override;
};

// A loop of trace items, written on the lifeline of its first object.
class TDFLoop : public Loop {
public:
    using Loop::Loop;

    // The engine's forms of these follow nested bodies by recursion; these walk them with an
    // explicit stack, since the input decides how deep loops nest.
    void print(std::ostream& stream) const override;
    bool equals(const LoopItem* other) const override;
    bool sameBody(const LoopItem* other) const override;
    LoopStatistics statistics() const override;

    // Set by assignInstances() just before writing; null until then, and for loops that do
    // not stand first in an assigned loop.
    TDFInstance* instance = nullptr;
};

class TDFLoopDetection : public LoopDetection {
public:
    explicit TDFLoopDetection(int maxPatternLength);
    ~TDFLoopDetection() override;

    // Feeds every object of the reader's trace, closes the input loops left open and computes
    // the statistics. With progress, a progress bar on the standard output follows the feed.
    void run(const TDFLoader& reader, bool progress);

    // Feeds one object. A loop start opens an input loop whose objects are collected and
    // folded by a detection of their own; the matching loop end closes it into one loop item
    // at the enclosing level. A loop end with no loop open is an ordinary object.
    void add(TDFObject* object);
    // Closes every input loop still open, innermost first, as its loop end would, so that no
    // object is lost to a loop start that was never closed. run() does this after the feed.
    void closeOpenLoops();

    // Writes the folded trace: "NT", then every item, loops as "LS" statements around their
    // bodies. With progress, a progress bar on the standard output follows the top level.
    void write(TDFWriter& writer, bool progress);

    // Gives every top-level loop the lifeline its first object is drawn on.
    void assignInstances();
    // Gives loop, and the loops standing first in it at every depth, the lifeline of the first
    // object at the bottom of that chain (null when there is none).
    static void assignInstance(TDFLoop* loop);

    // Do the two objects stand for the same event? a is the one that came earlier.
    static bool objectsEqual(const TDFObject* a, const TDFObject* b);

    // May a new loop body begin with this item? Not with a message return.
    bool canStartLoop(const LoopItem* first) override;

    // The detection collecting the innermost input loop open at this level, or null, and the
    // iteration count of that loop's start.
    const TDFLoopDetection* nested() const { return nested_; }
    std::uint32_t nestedIterations() const { return nestedIterations_; }

protected:
    Atom* createAtom(LoopItem* prev, void* payload, LoopItem* next) override;
    Loop* createLoop(LoopItem* body, std::uint32_t iterations, int length) override;

private:
    // Closes the innermost open input loop into the detection that encloses it.
    void closeInnermost();

    TDFLoopDetection* nested_ = nullptr; // owned
    std::uint32_t nestedIterations_ = 0;
    // The detection whose nested_ is this one; null at the top.
    TDFLoopDetection* parent_ = nullptr;
    // The innermost open detection at or below this one, where add() delivers objects.
    TDFLoopDetection* innermost_ = this;
};
