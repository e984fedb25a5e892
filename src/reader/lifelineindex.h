// The lifelines of a trace by their number.
//
// A number names the newest lifeline made with it, alive or deleted; the older ones are then
// hidden, and know it (returns to them are written so). Nearly every message names its
// receiver by a small number, which an array finds at once (numbermap.h).
// The lifelines are also kept in the order of their making, for the synchronisations of all
// lifelines and the deletion of all.
//
// A lifeline still alive is live state. A deleted one is reached only by a statement naming
// its number before a newer lifeline takes it, or by a synchronisation of all lifelines while
// the clock stands before its deletion; traces that stream through memory would keep every
// deleted lifeline for that. So, while streaming, the index lets a deleted lifeline go once
// more than keptDeleted deletions came after its own and the clock has reached its deletion
// time; a statement that could still have reached one (a number that names nothing, once any
// went; a synchronisation of all with the clock behind a deletion let go) says so through
// reachesForgotten, and the run reads the trace again with all of it in memory. The kept
// state is the live lifelines and the last keptDeleted deletions, whatever the trace's length.
#pragma once

#include "numbermap.h"
#include "objects.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class LifelineIndex {
public:
    static constexpr std::size_t keptDeleted = 4096;

    LifelineIndex() = default;
    LifelineIndex(const LifelineIndex&) = delete;
    LifelineIndex& operator=(const LifelineIndex&) = delete;
    ~LifelineIndex() { clear(); }

    // The newest lifeline with that number, or null.
    TDFInstance* find(int number) const { return byNumber_.find(number); }
    // find, for a statement that tells a number naming nothing from one naming a deleted
    // lifeline: a miss that might be a lifeline let go sets reachesForgotten.
    TDFInstance* findNamed(int number) {
        TDFInstance* found = find(number);
        if (!found && forgotten_ && number != 0)
            reachesForgotten_ = true;
        return found;
    }
    // A new lifeline, which its number now finds.
    void insert(TDFInstance* lifeline);
    // A lifeline was deleted (its deletion time set), with the clock standing at now.
    void deleted(TDFInstance* lifeline, std::uint64_t now);
    // Every lifeline kept, oldest first: the live ones among them are all the live ones.
    // Those let go are skipped.
    template <typename Visit> void forEachKept(Visit visit) const;
    // For a synchronisation of all lifelines at the clock's time now: sets reachesForgotten
    // when a lifeline let go would have taken part.
    void synchronisingAll(std::uint64_t now) {
        if (forgotten_ && now < latestForgottenDeletion_)
            reachesForgotten_ = true;
    }
    bool reachesForgotten() const { return reachesForgotten_; }

    void clear();

private:
    void forget(TDFInstance* lifeline);
    // The newest lifeline of each number.
    NumberMap<TDFInstance> byNumber_;
    std::vector<TDFInstance*> all_;
    // Deleted lifelines still kept, oldest deletion first.
    std::deque<TDFInstance*> deleted_;
    std::size_t forgottenInAll_ = 0;
    bool forgotten_ = false;
    std::uint64_t latestForgottenDeletion_ = 0;
    bool reachesForgotten_ = false;
};

template <typename Visit> void LifelineIndex::forEachKept(Visit visit) const {
    for (TDFInstance* lifeline : all_)
        if (!lifeline->forgotten)
            visit(lifeline);
}
