// The lengths at which the key of a position repeats, for the positions near the tail.
//
// At every append the search asks for the lengths n at which the key n places back equals the
// tail's, and the key n places before the item before the tail equals that item's. Scanning the
// keys for them costs the pattern limit at every append. Here each position keeps those lengths
// as a bit set, made when it is pushed from the bit set of the newest earlier position with the
// same key, shifted by the distance between them: between the two no key is the same, and
// beyond it the earlier position's matches are the new one's. A push costs one look-up in a
// table of keys and a shift, whatever the limit.
//
// Positions are logical, counted from the first ever pushed, so that taking items out at the
// front moves nothing; pop undoes the newest push, in the order a fold cuts the tail back. The
// bit sets are kept in a ring as deep as the tail can be cut back plus the limit. Keys whose
// newest position lies so far behind the horizon (the first position that can still be the
// tail again) that no tail can reach it within the limit are dropped when the table is
// rebuilt, so the table holds the keys of a window, not of the whole sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KeyMatches {
public:
    // The lengths of a position are one 128-bit set.
    static constexpr int largestLength = 127;

    // maxLength: the largest length asked about, from 1 to largestLength; deepestCut: how far
    // behind the newest position ever pushed a pop may go.
    KeyMatches(int maxLength, std::size_t deepestCut);

    // The key of the position after the newest one pushed (or of position 0 after clear).
    void push(std::uint64_t position, std::uint32_t key) {
        Slot& slot = slotFor(key);
        const std::uint64_t previous = slot.newest;
        slot.newest = position + 1;
        Entry& entry = ring_[position & ringMask_];
        entry.previous = previous;
        const std::uint64_t distance = position + 1 - previous;
        // Within the limit the earlier position is still in the ring.
        if (previous == 0 || distance > static_cast<std::uint64_t>(maxLength_)) {
            entry.lengths = 0;
            return;
        }
        const Lengths earlier = ring_[(previous - 1) & ringMask_].lengths;
        entry.lengths = ((earlier << distance) | (Lengths(1) << distance)) & lengthMask_;
    }
    // Undoes the push of the newest position, which had this key.
    void pop(std::uint64_t position, std::uint32_t key);
    void clear();
    // No position before this one will be pushed or popped again.
    void setHorizon(std::uint64_t position) { horizon_ = position; }

    // Appends to out, in increasing order, every n from first to limit (at most maxLength) at
    // which the key of tail - n equals the key of tail and, for n above 1, the key of
    // tail - 1 - n equals the key of tail - 1. Those positions must have been pushed.
    void collect(std::uint64_t tail, int first, int limit, std::vector<int>& out) const;

private:
    using Lengths = unsigned __int128; // bit n: a match n places back
    struct Entry {
        Lengths lengths;
        // The previous position with the same key, plus one; 0 for none.
        std::uint64_t previous;
    };
    // A table slot: the key and its newest position plus one (0 for none); emptySlot marks a
    // slot no key took.
    struct Slot {
        std::uint32_t key;
        std::uint64_t newest;
    };
    static constexpr std::uint64_t emptySlot = ~std::uint64_t(0);

    std::size_t home(std::uint32_t key) const {
        return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 40) & tableMask_;
    }
    // The slot of key, a new one when the key is not in the table.
    Slot& slotFor(std::uint32_t key) {
        for (std::size_t i = home(key);; i = (i + 1) & tableMask_) {
            Slot& slot = table_[i];
            if (slot.key == key && slot.newest != emptySlot)
                return slot;
            if (slot.newest == emptySlot)
                return 2 * (used_ + 1) > table_.size() ? rebuildFor(key) : take(slot, key);
        }
    }
    Slot& take(Slot& slot, std::uint32_t key) {
        slot = {key, 0};
        ++used_;
        return slot;
    }
    // Keeps the keys a tail at or after the horizon can still reach, in a new table, and gives
    // key a slot there.
    Slot& rebuildFor(std::uint32_t key);

    const int maxLength_;
    const Lengths lengthMask_;
    // The newest ringMask_ + 1 positions pushed.
    std::vector<Entry> ring_;
    std::size_t ringMask_ = 0;
    std::vector<Slot> table_;
    std::size_t tableMask_ = 0;
    std::size_t used_ = 0;
    std::uint64_t horizon_ = 0;
};
