// The loop statements a trace already holds, while they are open.
//
// A loop start waits for the first object appended after it, and its loop end points back to
// the last object before it. Every loop start has a path of nesting counters (2.1.3: the
// third loop in the first in the second) and a number in reading order, from which loop
// names are made. Nesting is followed on plain stacks, never on the call stack, and is
// bounded: every loop start keeps its path, whose length grows with the depth, so deeper
// nesting would make memory grow with its square. A loop start refused for that is counted,
// and its loop end then closes nothing.
#pragma once

#include <QString>

#include <cstddef>
#include <vector>

class TDFLoopStart;
class TDFObject;

class InputLoops {
public:
    // The deepest nesting of loop statements a trace may have.
    static constexpr int maxNesting = 1000;

    bool full() const { return open_.size() >= static_cast<std::size_t>(maxNesting); }
    // The path and the number the next loop start takes.
    QString nextPath() const;
    int nextNumber() const { return started_; }

    // A loop start is read: it opens, and the next object appended is its first.
    void open(TDFLoopStart* start);
    // A loop start was refused for nesting too deep.
    void refuse() { ++refused_; }
    // A loop end is read: the innermost open loop start, which closes; null when its loop
    // start was refused, with refused set, or when none is open. The caller takes over the
    // start's hold (objectholds.h), to release once its loop end holds it.
    TDFLoopStart* close(bool& refused);

    // An object entered the trace: the first of a loop start waiting for one. Inline: every
    // object passes here, and nearly none is awaited.
    void appended(TDFObject* object) {
        if (waiting_)
            giveFirst(object);
    }

    void clear();

private:
    void giveFirst(TDFObject* object);

    std::vector<TDFLoopStart*> open_;
    // The nesting counters of the current position: one per open loop, and the top level.
    std::vector<int> path_{1};
    // The loop start waiting for its first object, or null.
    TDFLoopStart* waiting_ = nullptr;
    int started_ = 0;
    int refused_ = 0;
};
