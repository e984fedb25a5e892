// Online folding of repetitions at the end of a sequence of opaque payloads.
//
// Every appended payload becomes an atom at the tail; the search then looks only at the last
// few items, for the shortest run that repeats there, and folds it at once into a loop (or adds
// an iteration to a loop already there). A fold may expose a new repetition, so the search
// starts over until nothing more folds. The engine knows nothing about what the payloads are:
// their equality, their equality keys and which item may begin a loop body are hooks for a
// subclass.
//
// The top-level sequence is two arrays, items and their equality keys, so that reaching the
// item n places before the tail costs nothing and most comparisons are one integer compare on
// contiguous memory: a position whose key differs from the tail's cannot start a copy, and only
// equal keys lead to the hooks' real comparison. The search is otherwise the plain one: lengths
// in increasing order, extending the loop standing n places back before merging (n = 1) before
// forming a new loop, comparisons from the tail backwards, the newest copy kept as the body.
//
// With a final window of W items, every item with more than W items after it is final: no fold
// reaches back behind it any more (one that would is not made), so it can be taken out and the
// sequence in memory is the window. A fold reaches at most 2 * maxPatternLength items back
// from the tail, and a chain of folds, each exposing the next, rarely more than a few times
// that; the window is chosen well above.
#pragma once

#include "itemarray.h"
#include "keymatches.h"
#include "loop.h"
#include "positiontable.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class LoopDetection {
public:
    // The longest pattern limit the detection takes: lengths are counted in int.
    static constexpr int largestPatternLength = std::numeric_limits<int>::max();

    // maxPatternLength: the longest run, in top-level items, that may fold into a new loop;
    // 0 or less folds nothing.
    explicit LoopDetection(int maxPatternLength);
    LoopDetection(const LoopDetection&) = delete;
    LoopDetection& operator=(const LoopDetection&) = delete;
    virtual ~LoopDetection();

    // Room for that many top-level items, so that a sequence known to come does not grow its
    // arrays step by step.
    void reserve(std::size_t items);

    // Adds one payload at the end and folds what repeats there.
    void append(void* payload);
    // The same, with the key payloadKey would give, computed beforehand.
    void append(void* payload, std::uint32_t key);

    // Fills statistics() from the whole sequence; called once after the last append.
    void computeStatistics();

    // The items held, from the first not taken out (final items taken) to the tail.
    std::size_t size() const { return items_.size(); }
    LoopItem item(std::size_t i) const { return items_[i]; }
    std::uint32_t itemKey(std::size_t i) const { return keys_[i]; }
    const LoopItem* items() const { return items_.data(); }

    // Items with more than window items after them become final; 0 (the default) makes none
    // final. Set before the first append.
    void setFinalWindow(std::size_t window) { finalWindow_ = window; }
    // Moves the final items not taken yet to the end of out, but for the newest keep of them;
    // the loops among them are the caller's from then on. Their loops count in statistics().
    // A search still reads final items it cannot change: those it may read stay, so that the
    // folds are those of a sequence held whole.
    void takeFinal(std::vector<LoopItem>& out, std::size_t keep = 0);
    // The same for every item, once the last payload was appended.
    void takeRest(std::vector<LoopItem>& out) {
        finalEnd_ = logicalSize();
        takeFinal(out);
    }
    // Items taken out so far.
    std::size_t taken() const { return base_; }
    int maxPatternLength() const { return maxPatternLength_; }
    // The deepest nesting a new loop may have (loops nested in it, itself included); a fold
    // that would go deeper is not made. No bound unless set.
    void setMaxDepth(int depth) { maxDepth_ = depth; }
    int maxDepth() const { return maxDepth_; }
    const LoopStatistics& statistics() const { return statistics_; }

    // Turns the whole sequence into the body of a new loop, handed to the caller, and leaves
    // the engine empty. A timed engine's loop has room for its times, which the caller fills.
    Loop* releaseAsLoop(std::uint32_t iterations);

    // Keeping time: every loop made carries the durations of its iterations (loop.h), from
    // the times payloadTime gives, merged exactly whenever a fold takes in copies of its body.
    // Where the times are not the events' own (timesKnown false), the loops made have none
    // that count. Set before the first append.
    void setTimed(bool on, bool timesKnown = true) {
        timed_ = on;
        timesKnown_ = timesKnown;
    }
    bool timed() const { return timed_; }

protected:
    // Equality key of a payload: payloads that are equal must have equal keys. The base uses
    // the pointer.
    virtual std::uint32_t payloadKey(const void* payload);
    // The payloads, whose keys are both key, stand for the same thing; a is the earlier one.
    // The base compares pointers.
    virtual bool payloadsEqual(const void* a, const void* b, std::uint32_t key);
    // May a new loop body begin with this item? Asked of every atom as it is appended, and of
    // any item when a loop is formed; the answer for an atom must not change.
    virtual bool canStartLoop(LoopItem first);

    // Equal items: same key, then the same payloads, or loops of the same iteration count
    // whose bodies are equal item by item. a is the item that came earlier in the sequence.
    bool itemsEqual(LoopItem a, std::uint32_t keyA, LoopItem b, std::uint32_t keyB);
    // Loops of the same length whose bodies are equal item by item.
    bool sameBody(const Loop* a, const Loop* b);

    // The time of a payload's event, for a timed engine; the base gives 0.
    virtual std::uint64_t payloadTime(const void* payload);
    // The times of the first and last event of an item.
    std::uint64_t firstTime(LoopItem item);
    std::uint64_t lastTime(LoopItem item);

    // Told of every atom of the items a fold drops (the older copies it destroys), when
    // reportDrops was set; the base does nothing.
    virtual void payloadDropped(void* payload);
    void setReportDrops(bool on) { reportDrops_ = on; }

    // Puts an item the client made (an input loop, say) at the tail; the sequence then holds
    // it, and folds from there when search is asked for and something stood before it.
    void appendItem(LoopItem item, std::uint32_t key, bool search);
    // Folds the end of the sequence.
    void search();

private:
    struct Pair {
        const Loop* a;
        const Loop* b;
        int next;
    };

    bool loopsEqual(const Loop* a, const Loop* b, bool compareIterations);
    // From the first to the last event of a run of n items.
    std::int64_t span(const LoopItem* items, std::size_t n);
    // A fold drops other, a copy of kept: the loops in it take in the iterations of those in
    // other (first when other came first), at every depth.
    void mergeCopies(const LoopItem* kept, const LoopItem* other, int n, bool otherFirst);
    // Marks a loop's times as not known when this engine's are not.
    void markKnown(Loop* loop) {
        if (!timesKnown_)
            loop->times()->iterations.known = false;
    }
    bool copiesEqual(std::size_t older, std::size_t newer, int n);
    bool absorbPreceding();
    bool extendLoop(std::size_t position);
    // Folds the last 2n items into a new loop; false when nothing stands before it.
    bool formLoop(int n);
    void push(LoopItem item, std::uint32_t key);
    // Drops the items from position on; the caller has released or moved them.
    void truncate(std::size_t position);
    // Gives the item at the tail another key (a loop's grows with its iterations).
    void rekeyTail(std::size_t tail, std::uint32_t key);
    // Releases the loops among the items from first to end, telling of their atoms.
    void destroyFrom(std::size_t first, std::size_t end);
    // Tells of the atoms of the items, nested ones included.
    void reportDropped(const LoopItem* items, std::size_t count);
    // The sequence's length, taken items included.
    std::size_t logicalSize() const { return base_ + items_.size(); }
    // May a fold change the item at this index of items_? Not a final one.
    bool changeable(std::size_t index) const { return base_ + index >= finalEnd_; }
    // After an append: the items far enough from the tail become final.
    void advanceFinal();

    int maxPatternLength_;
    int maxDepth_ = 1 << 30;
    std::size_t finalWindow_ = 0;
    // Items taken out before items_[0], and the end of the final items (logical positions).
    std::size_t base_ = 0;
    std::size_t finalEnd_ = 0;
    bool reportDrops_ = false;
    std::vector<const Loop*> dropPending_; // reportDropped's own
    bool timed_ = false;
    bool timesKnown_ = true;
    // Statistics of the loops taken out.
    LoopStatistics takenStatistics_;
    ItemArray<LoopItem> items_;
    ItemArray<std::uint32_t> keys_;
    // The loops in items_, in increasing position. A loop of length n standing n places before
    // the tail is one whose body would end at the tail: the spots are chained by that end
    // (position + length), newest first, so that the search finds those loops at once.
    struct LoopSpot {
        std::uint32_t position;
        std::int32_t length;
        std::int32_t sameEnd; // the next older spot with the same end, or -1
    };
    std::vector<LoopSpot> loopPositions_;
    // The lengths at which keys repeat near the tail, when the window bounds how far a fold
    // cuts back and the limit is small enough; the search scans the keys otherwise.
    std::unique_ptr<KeyMatches> keyMatches_;
    PositionTable newestSpotEndingAt_;
    // The last refusedRun_ items are atoms that cannot begin a loop: no new loop can have its
    // newest copy begin among them, so the search skips those lengths at once. (The returns
    // after a deep recursion have equal keys at every length.)
    std::size_t refusedRun_ = 0;
    // Reused by the searches so that a comparison allocates nothing once warm.
    std::vector<int> candidates_;
    std::vector<int> loopCandidates_;
    std::vector<std::uint32_t> endingAtTail_;
    std::vector<Pair> pairs_;
    LoopStatistics statistics_;
};
