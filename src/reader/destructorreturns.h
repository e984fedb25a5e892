// Returns that a later deletion (DI naming a model) may name as its destructor's return, and
// the deletion that named each.
//
// A deletion names the newest return of its model that no deletion named yet. Before the
// first loop statement of a trace the returns wait in the order they came; from the first loop
// statement on, they wait on repeated stacks, where loop bodies stand for their iterations.
// The return itself never records the deletion: that comes after the return was announced to
// the threads that read objects, so the reader keeps it here.
//
// Any earlier return of the model can be named, so a trace streaming through memory would
// keep them all. While streaming, only the last keptReturns returns before the first loop
// statement wait; a deletion whose model finds none of them, where a return of that model
// not yet named was let go, says so through reachesForgotten, and the run reads the trace
// again with all of it in memory. A deletion nearly always names the return just before it.
// The returns that wait from the first loop statement on are kept to the end of the trace.
#pragma once

#include "repeatedstacks.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TDFInstanceDelete;
class TDFMessageReturn;

class DestructorReturns {
public:
    static constexpr std::size_t keptReturns = 4096;

    DestructorReturns() = default;
    DestructorReturns(const DestructorReturns&) = delete;
    DestructorReturns& operator=(const DestructorReturns&) = delete;
    ~DestructorReturns() { clear(); }

    // A return was made, of a message of that model.
    void add(TDFMessageReturn* messageReturn, uint32_t model);
    // The return a deletion of that model names, taken from those waiting; null when there is
    // none.
    TDFMessageReturn* take(uint32_t model);
    // A deletion named the return; a return standing for several keeps the first.
    void name(TDFMessageReturn* messageReturn, TDFInstanceDelete* deletion);
    // The deletion that named the return as its destructor's, or null. Kept only for a trace
    // held in memory.
    TDFInstanceDelete* deletionOf(const TDFMessageReturn* messageReturn) const {
        auto found = deletions_.find(messageReturn);
        return found == deletions_.end() ? nullptr : found->second;
    }

    // A loop statement's body begins, and ends.
    void loopStarted();
    void loopEnded(uint64_t iterations) { waiting_.loopEnded(iterations); }

    bool reachesForgotten() const { return reachesForgotten_; }

    void clear();

private:
    RepeatedStacks waiting_;
    bool loopsSeen_ = false;
    // The returns before the first loop statement, oldest first.
    std::deque<TDFMessageReturn*> beforeLoops_;
    // Models of returns not named that streaming let go.
    std::unordered_set<uint32_t> forgottenModels_;
    bool reachesForgotten_ = false;
    // Returns that wait on the stacks, held to the end of the trace.
    std::vector<TDFMessageReturn*> heldToEnd_;
    std::unordered_map<const TDFMessageReturn*, TDFInstanceDelete*> deletions_;
};
