#include "keymatches.h"

#include <algorithm>
#include <cassert>

namespace {

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    return size;
}

constexpr std::size_t smallestTable = 64;

} // namespace

KeyMatches::KeyMatches(int maxLength, std::size_t deepestCut)
    : maxLength_(maxLength), lengthMask_(~Lengths(0) >> (largestLength - maxLength)) {
    assert(maxLength >= 1 && maxLength <= largestLength);
    // Cut back to its deepest, the tail still reads its own entry, the one of the item before
    // it and those of the positions it reaches.
    const std::size_t ring =
        powerOfTwoAtLeast(deepestCut + static_cast<std::size_t>(maxLength) + 2);
    ring_.assign(ring, Entry{0, 0});
    ringMask_ = ring - 1;
    table_.assign(smallestTable, Slot{0, emptySlot});
    tableMask_ = smallestTable - 1;
}

void KeyMatches::clear() {
    std::fill(table_.begin(), table_.end(), Slot{0, emptySlot});
    used_ = 0;
    horizon_ = 0;
}

KeyMatches::Slot& KeyMatches::rebuildFor(std::uint32_t key) {
    // A tail at the horizon or later reaches back maxLength positions at most.
    const std::uint64_t reach = static_cast<std::uint64_t>(maxLength_);
    const std::uint64_t oldest = horizon_ > reach ? horizon_ - reach : 0;
    const auto reachable = [oldest](const Slot& slot) {
        return slot.newest != emptySlot && slot.newest != 0 && slot.newest - 1 >= oldest;
    };
    const std::size_t kept =
        static_cast<std::size_t>(std::count_if(table_.begin(), table_.end(), reachable));
    // Room for as many new keys again as the table keeps, eight times over, before the next
    // rebuild: a trace whose keys rarely repeat rebuilds often otherwise.
    std::vector<Slot> table(std::max(smallestTable, powerOfTwoAtLeast(8 * (kept + 1))),
                            Slot{0, emptySlot});
    const std::size_t mask = table.size() - 1;
    tableMask_ = mask;
    for (const Slot& slot : table_) {
        if (!reachable(slot))
            continue;
        std::size_t i = home(slot.key);
        while (table[i].newest != emptySlot)
            i = (i + 1) & mask;
        table[i] = slot;
    }
    table_.swap(table);
    used_ = kept;
    std::size_t i = home(key);
    while (table_[i].newest != emptySlot)
        i = (i + 1) & mask;
    return take(table_[i], key);
}

void KeyMatches::pop(std::uint64_t position, std::uint32_t key) {
    Slot& slot = slotFor(key);
    assert(slot.newest == position + 1 && "only the newest position is popped");
    slot.newest = ring_[position & ringMask_].previous;
}

void KeyMatches::collect(std::uint64_t tail, int first, int limit, std::vector<int>& out) const {
    if (limit < first || limit < 1)
        return;
    assert(limit <= maxLength_);
    const Lengths last = ring_[tail & ringMask_].lengths;
    if (first <= 1 && (last & 2))
        out.push_back(1);
    const int from = std::max(first, 2);
    if (from > limit)
        return;
    Lengths both = last & ring_[(tail - 1) & ringMask_].lengths;
    both &= ~Lengths(0) << from;
    both &= (Lengths(2) << limit) - 1;
    for (auto word = static_cast<std::uint64_t>(both); word; word &= word - 1)
        out.push_back(__builtin_ctzll(word));
    for (auto word = static_cast<std::uint64_t>(both >> 64); word; word &= word - 1)
        out.push_back(64 + __builtin_ctzll(word));
}
