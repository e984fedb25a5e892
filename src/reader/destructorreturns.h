// Returns that a later deletion (DI naming a model) may name as its destructor's return, and
// the deletion that named each.
//
// A deletion names the newest return of its model that no deletion named yet. Before the
// first loop statement of a trace held in memory, the trace itself is searched, newest first,
// which costs no memory and nearly always ends among the last objects; from the first loop
// statement on, the returns wait on repeated stacks, where loop bodies stand for their
// iterations.
// The return itself never records the deletion: that comes after the return was announced to
// the threads that read objects, so the reader keeps it here.
//
// Any earlier return of the model can be named, so a trace streaming through memory would
// keep them all. While streaming, the returns before the first loop statement wait thus: the
// last recentReturns of any model, and up to keptReturns of each model that a deletion named
// already (a destructor's). A deletion whose model finds none of them, where a return of that
// model not yet named was let go, says so through reachesForgotten, and the run reads the
// trace again with all of it in memory. A deletion nearly always names the return just before
// it. From the first loop statement on, the returns wait on repeated stacks, one for each model,
// of which as many stay while streaming (the last recentReturns, keptReturns for a destructor's
// model); a deletion that then finds none where one was let go, or a loop body whose deletions,
// made again for the other iterations, take more than waits while any was let go, sets
// reachesForgotten alike.
#pragma once

#include "chunkedlist.h"
#include "cleartable.h"
#include "objectholds.h"
#include "repeatedstacks.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TDFInstanceDelete;
class TDFMessageReturn;
class TDFObject;

// Model numbers, asked about for every return: small ones in a bitmap.
class ModelSet {
public:
    bool contains(uint32_t model) const {
        if (model < smallModels)
            return model < small_.size() && small_[model];
        return large_.count(model) != 0;
    }
    // Every insert leaves a mark in one of the two.
    bool empty() const { return small_.empty() && large_.empty(); }
    void insert(uint32_t model) {
        if (model >= smallModels) {
            large_.insert(model);
        } else {
            if (model >= small_.size())
                small_.resize(model + 1);
            small_[model] = true;
        }
    }
    void clear() {
        small_.clear();
        clearTable(large_);
    }

private:
    static constexpr uint32_t smallModels = 1u << 16;
    std::vector<bool> small_;
    std::unordered_set<uint32_t> large_;
};

class DestructorReturns {
public:
    static constexpr std::size_t recentReturns = 64;
    static constexpr std::size_t keptReturns = 4096;

    DestructorReturns() = default;
    DestructorReturns(const DestructorReturns&) = delete;
    DestructorReturns& operator=(const DestructorReturns&) = delete;
    ~DestructorReturns() { clear(); }

    // A return was made, of a message of that model. Inline: every return passes here; a
    // trace held in memory keeps none before its first loop statement, and a streamed one
    // nearly always keeps it among the last of any model.
    void add(TDFMessageReturn* messageReturn, uint32_t model) {
        if (loopsSeen_ || !ObjectHolds::streaming() || destructorModels_.contains(model)) {
            if (loopsSeen_ || ObjectHolds::streaming())
                keep(messageReturn, model);
            return;
        }
        // Nearly every return of a streamed trace: the last of any model.
        used_ = true;
        ObjectHolds::holdNew(messageReturn);
        recent_.push(messageReturn, model);
        if (recent_.size() > recentReturns)
            letGoOldest(recent_);
    }
    // The return a deletion of that model names, taken from those waiting; null when there is
    // none. The caller takes over its hold (objectholds.h), to release once its deletion
    // holds it.
    TDFMessageReturn* take(uint32_t model, const ChunkedList<TDFObject*>& trace);
    // A deletion named the return; a return standing for several keeps the first.
    void name(TDFMessageReturn* messageReturn, TDFInstanceDelete* deletion);
    // The deletion that named the return as its destructor's, or null. Kept only for a trace
    // held in memory.
    TDFInstanceDelete* deletionOf(const TDFMessageReturn* messageReturn) const {
        auto found = deletions_.find(messageReturn);
        return found == deletions_.end() ? nullptr : found->second;
    }

    // A loop statement's body begins at that position of the trace, and ends.
    void loopStarted(std::size_t position);
    void loopEnded(uint64_t iterations) {
        // The body's deletions, made again, took more than waits: some may have been let go.
        if (waiting_.loopEnded(iterations) != RepeatedStacks::Repetition::Done &&
            !forgottenModels_.empty())
            reachesForgotten_ = true;
        collectLetGo();
    }

    bool reachesForgotten() const { return reachesForgotten_; }

    // The holds on returns let go of since, for the stages to release
    // (TraceListener::objectsLetGo).
    std::vector<TDFObject*>& letGo() { return letGo_; }

    void clear();

private:
    void keep(TDFMessageReturn* messageReturn, uint32_t model);
    // Anything was kept, taken, named or started since the last clear.
    bool used_ = false;
    RepeatedStacks waiting_;
    bool loopsSeen_ = false;
    // The returns before the first loop statement, oldest first: the last of any model, and
    // those of the models a deletion named since it did.
    struct Waiting {
        TDFMessageReturn* messageReturn;
        uint32_t model;
    };
    // Oldest first; taken from the front, and from anywhere near the back, with no
    // allocation once warm (every return passes through): a ring, whose front moves without
    // moving what follows it.
    class WaitingList {
    public:
        std::size_t size() const { return count_; }
        const Waiting& operator[](std::size_t i) const { return ring_[(first_ + i) & mask_]; }
        // Made in place: built apart, its two fields were read back as one, right after they
        // were written one by one, which the processor cannot forward from its stores.
        void push(TDFMessageReturn* messageReturn, uint32_t model) {
            if (count_ == ring_.size())
                grow();
            Waiting& waiting = ring_[(first_ + count_) & mask_];
            waiting.messageReturn = messageReturn;
            waiting.model = model;
            ++count_;
        }
        Waiting popFront() {
            const Waiting front = ring_[first_];
            first_ = (first_ + 1) & mask_;
            --count_;
            return front;
        }
        void eraseAt(std::size_t i) {
            for (; i + 1 < count_; ++i)
                at(i) = at(i + 1);
            --count_;
        }
        template <typename Visit> void forEach(Visit visit) const {
            for (std::size_t i = 0; i < count_; ++i)
                visit((*this)[i]);
        }
        void clear() {
            first_ = 0;
            count_ = 0;
        }

    private:
        Waiting& at(std::size_t i) { return ring_[(first_ + i) & mask_]; }
        // Twice the room, what waits moved to its start.
        void grow() {
            std::vector<Waiting> larger(ring_.empty() ? 128 : 2 * ring_.size());
            for (std::size_t i = 0; i < count_; ++i)
                larger[i] = at(i);
            ring_ = std::move(larger);
            mask_ = ring_.size() - 1;
            first_ = 0;
        }

        std::vector<Waiting> ring_;
        std::size_t mask_ = 0;
        std::size_t first_ = 0;
        std::size_t count_ = 0;
    };
    WaitingList recent_;
    ModelSet destructorModels_;
    std::unordered_map<uint32_t, WaitingList> byDestructorModel_;
    // Lets go of the oldest of returns beyond limit; a return not named leaves its model
    // forgotten.
    void trim(WaitingList& returns, std::size_t limit) {
        while (returns.size() > limit)
            letGoOldest(returns);
    }
    void letGoOldest(WaitingList& returns) {
        // A return named left the list (take).
        const Waiting oldest = returns.popFront();
        forgottenModels_.insert(oldest.model);
        letGo_.push_back(oldest.messageReturn);
        if (letGo_.size() >= mostLetGo)
            releaseLetGo();
    }
    // The returns trimmed, for the reader to hand to the stages (letGo), or released here when
    // that many wait.
    static constexpr std::size_t mostLetGo = 4096;
    std::vector<TDFObject*> letGo_;
    void releaseLetGo();
    // Moves what the stacks let go of to letGo_.
    void collectLetGo();
    // Models of returns not named that streaming let go.
    ModelSet forgottenModels_;
    bool reachesForgotten_ = false;
    // Held in memory: the objects before the first loop statement.
    std::size_t searchable_ = SIZE_MAX;
    std::unordered_map<const TDFMessageReturn*, TDFInstanceDelete*> deletions_;
};
