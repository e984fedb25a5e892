// Returns that a later deletion (DI naming a model) may name as its destructor's return, and
// the deletion that named each.
//
// A deletion names the newest return of its model that no deletion named yet. Before the
// first loop statement of a trace the trace itself is searched, newest first, which costs no
// memory and nearly always ends among the last objects; from the first loop statement on, the
// returns wait on repeated stacks, where loop bodies stand for their iterations. The return
// itself never records the deletion: that comes after the return was announced to the threads
// that read objects, so the reader keeps it here.
#pragma once

#include "chunkedlist.h"
#include "repeatedstacks.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class TDFInstanceDelete;
class TDFMessageReturn;
class TDFObject;

class DestructorReturns {
public:
    // A return was made, of a message of that model.
    void add(TDFMessageReturn* messageReturn, uint32_t model) {
        if (loopsSeen_)
            waiting_.push({}, messageReturn, model);
    }
    // The return a deletion of that model names, taken from the waiting ones or found among
    // the first objects of the trace; null when there is none.
    TDFMessageReturn* take(uint32_t model, const ChunkedList<TDFObject*>& trace);
    // A deletion named the return; a return standing for several keeps the first.
    void name(TDFMessageReturn* messageReturn, TDFInstanceDelete* deletion) {
        deletions_.emplace(messageReturn, deletion);
    }
    // The deletion that named the return as its destructor's, or null.
    TDFInstanceDelete* deletionOf(const TDFMessageReturn* messageReturn) const {
        auto found = deletions_.find(messageReturn);
        return found == deletions_.end() ? nullptr : found->second;
    }

    // A loop statement's body begins at that position of the trace, and ends.
    void loopStarted(std::size_t position);
    void loopEnded(uint64_t iterations) { waiting_.loopEnded(iterations); }

    void clear();

private:
    RepeatedStacks waiting_;
    bool loopsSeen_ = false;
    // The objects before the first loop statement.
    std::size_t searchable_ = SIZE_MAX;
    std::unordered_map<const TDFMessageReturn*, TDFInstanceDelete*> deletions_;
};
