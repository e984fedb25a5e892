// The plain form of the folding search, kept for the tests: every item a linked list node,
// every comparison a call of the item's equality, every length from 1 up visited. The engine
// must fold every sequence exactly as this does; the tests compare the two on random input.
//
// Online folding of repetitions at the end of a sequence of opaque payloads.
//
// Every appended payload becomes an atom at the tail; the search then looks only at the last
// few items, for the shortest run that repeats there, and folds it at once into a loop (or adds
// an iteration to a loop already there). A fold may expose a new repetition, so the search
// starts over until nothing more folds. The engine knows nothing about what the payloads are:
// equality, which item may begin a loop body and the concrete item classes are hooks for a
// subclass. It keeps no index or copy of the sequence; it reaches every position by walking
// prev links back from the tail, which bounds the work of one append by the pattern limit, and
// every comparison goes through itemsEqual() so that a subclass can make it cheap.
#pragma once

#include "reference/loop.h"
#include <cstdint>

namespace reference {

class LoopDetection {
public:
    // maxPatternLength: the longest run, in top-level items, that may fold into a new loop;
    // 0 or less folds nothing.
    explicit LoopDetection(int maxPatternLength);
    LoopDetection(const LoopDetection&) = delete;
    LoopDetection& operator=(const LoopDetection&) = delete;
    virtual ~LoopDetection();

    // Adds one payload at the end and folds what repeats there.
    void append(void* payload);

    // Fills statistics() from the whole sequence; called once after the last append.
    void computeStatistics();

    LoopItem* head() const { return head_; }
    LoopItem* tail() const { return tail_; }
    int size() const { return size_; }
    int maxPatternLength() const { return maxPatternLength_; }
    const LoopStatistics& statistics() const { return statistics_; }

    // Hands the top-level list over to the caller, who then owns it, and leaves the engine
    // empty.
    LoopItem* releaseItems();

protected:
    // May a new loop body begin with this item? Asked only when a loop is formed.
    virtual bool canStartLoop(const LoopItem* first);
    virtual Atom* createAtom(LoopItem* prev, void* payload, LoopItem* next);
    // The new loop comes back unlinked.
    virtual Loop* createLoop(LoopItem* body, std::uint32_t iterations, int length);
    // The one comparison of the search; a is the item that came earlier in the sequence.
    virtual bool itemsEqual(const LoopItem* a, const LoopItem* b);

    // Links item after the tail, as the new tail. Does not search.
    void linkTail(LoopItem* item);
    // Folds the end of the sequence; append runs it, and a subclass that links an item into
    // the sequence itself calls it afterwards.
    void search();

    LoopItem* head_ = nullptr;
    LoopItem* tail_ = nullptr;
    int size_ = 0;

private:
    bool absorbPreceding(Loop* loop);
    bool extendLoop(LoopItem* x, int n);
    // Folds the last 2n items into a new loop; olderEnd is the older copy's item nearest the
    // tail and before the item preceding that copy (null when none). Returns false when
    // nothing stands before the new loop.
    bool formLoop(LoopItem* olderEnd, LoopItem* before, int n);

    int maxPatternLength_;
    LoopStatistics statistics_;
};

} // namespace reference
