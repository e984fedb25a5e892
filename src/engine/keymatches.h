// The lengths at which the key of a position repeats, for the positions near the tail.
//
// At every append the search asks for the lengths n at which the key n places back equals the
// tail's, and the key n places before the item before the tail equals that item's. Checking
// every length up to the pattern limit at every append costs the limit each time. Here each
// position keeps those lengths as a bit set, made when it is pushed from the bit set of the
// nearest earlier position with the same key, shifted by the distance between them: between
// the two no key is the same, and beyond it the earlier position's matches are the new one's.
//
// The nearest position comes from a table with one slot per hash of a key, holding the newest
// push into it: pop undoes a push, slot included, and the tail is only ever cut back from its
// end, so a slot holds the push of the highest position still there among the keys that share
// it. When the slot holds the key itself, that is its nearest position; when it holds another
// key at a position more than the limit back, the key is nowhere within the limit. Only when
// another key of the last maxLength positions shares the slot are the keys searched. A push
// costs a few instructions, whatever the limit.
//
// Positions are logical, counted from the first ever pushed; what is kept per position lies in
// a ring as deep as the tail can be cut back plus the limit. Bits for positions that are no
// longer held (taken out at the front) may be missing: no question reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KeyMatches {
public:
    // The lengths of a position are one 128-bit set.
    static constexpr int largestLength = 127;

    // maxLength: the largest length asked about, from 1 to largestLength; deepestCut: how far
    // behind the newest position ever pushed the tail may be cut back.
    KeyMatches(int maxLength, std::size_t deepestCut);

    // The position after the tail: keys[index] is its key, the index-th key held, and keys[0]
    // to keys[index - 1] those of the positions before it.
    void push(std::uint64_t position, const std::uint32_t* keys, std::size_t index);
    // Undoes the push of the tail, whose key this is.
    void pop(std::uint64_t position, std::uint32_t key);
    // The positions start again from 0, with nothing before them.
    void clear();

    // Appends to out, in increasing order, every n from first to limit (at most maxLength) at
    // which the key of tail - n equals the key of tail and, for n above 1, the key of
    // tail - 1 - n equals the key of tail - 1. Both must have been pushed, and limit must not
    // reach before the keys held.
    void collect(std::uint64_t tail, int first, int limit, std::vector<int>& out) const;

private:
    using Lengths = unsigned __int128; // bit n: a match n places back
    // A push into a slot: its key and the low half of its position, which tells the distance
    // to a position within the limit; one that seems that near and is not is told by the keys.
    struct Push {
        std::uint32_t key;
        std::uint32_t position;
    };

    Push& slotOf(std::uint32_t key) {
        return table_[static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ull) >> 40) & tableMask_];
    }
    // The distance back from position to the nearest held position with the same key, 0 when
    // none lies within maxLength; before is what the key's slot held.
    std::size_t nearest(std::uint64_t position, const std::uint32_t* keys, std::size_t index,
                        const Push& before) const;

    const int maxLength_;
    const Lengths lengthMask_;
    // For each position of the ring, its lengths and what the slot of its key held before its
    // push.
    std::vector<Lengths> lengths_;
    std::vector<Push> before_;
    std::size_t ringMask_ = 0;
    std::vector<Push> table_;
    std::size_t tableMask_ = 0;
    // Added to the positions given, so that those after a clear follow every earlier one.
    std::uint64_t offset_ = 0;
    std::uint64_t highest_ = 0; // the highest position pushed, plus one
};
