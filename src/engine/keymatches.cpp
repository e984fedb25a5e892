#include "keymatches.h"

#include "avx2.h"

#include <algorithm>
#include <cassert>

namespace {

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// The distance back from keys[index] to the nearest of the count keys before it that equals
// it, 0 when none does; those nearer than from were looked at already.
std::size_t scalarNearest(const std::uint32_t* keys, std::size_t index, std::size_t count,
                          std::size_t from = 1) {
    for (std::size_t distance = from; distance <= count; ++distance) {
        if (keys[index - distance] == keys[index])
            return distance;
    }
    return 0;
}

#if defined(TRACOMP_AVX2)
__attribute__((target("avx2"))) std::size_t avx2Nearest(const std::uint32_t* keys,
                                                        std::size_t index, std::size_t count) {
    const __m256i wanted = _mm256_set1_epi32(static_cast<int>(keys[index]));
    std::size_t distance = 1;
    // Lane j holds the key distance + 7 - j places back: the highest lane set is the nearest.
    for (; distance + 7 <= count; distance += 8) {
        const __m256i eight =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + index - distance - 7));
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(eight, wanted)));
        if (mask)
            return distance + 7 - static_cast<std::size_t>(31 - __builtin_clz(mask));
    }
    return scalarNearest(keys, index, count, distance);
}
#endif

} // namespace

KeyMatches::KeyMatches(int maxLength, std::size_t deepestCut)
    : maxLength_(maxLength), lengthMask_(~Lengths(0) >> (largestLength - maxLength)) {
    assert(maxLength >= 1 && maxLength <= largestLength);
    // Cut back to its deepest, the tail still reads its own bit set, the one of the item
    // before it and those of the positions it reaches.
    const std::size_t ring =
        powerOfTwoAtLeast(deepestCut + static_cast<std::size_t>(maxLength) + 2);
    lengths_.assign(ring, 0);
    before_.assign(ring, Push{0, 0});
    ringMask_ = ring - 1;
    // Wide enough that the keys of the last maxLength positions seldom share a slot. A slot
    // never pushed into seems to hold key 0 from beyond the limit before position 0.
    const std::size_t slots = powerOfTwoAtLeast(16 * static_cast<std::size_t>(maxLength) + 16);
    table_.assign(slots, Push{0, ~static_cast<std::uint32_t>(maxLength)});
    tableMask_ = slots - 1;
}

void KeyMatches::clear() {
    offset_ = highest_;
}

std::size_t KeyMatches::nearest(std::uint64_t position, const std::uint32_t* keys,
                                std::size_t index, const Push& before) const {
    // Every position at or after this one was cut, and the push a slot holds is still there:
    // it lies before. A distance of 0 is a whole turn of the low half, beyond the limit.
    const std::uint32_t distance = static_cast<std::uint32_t>(position) - before.position;
    const auto reach = static_cast<std::uint32_t>(maxLength_);
    if (distance == 0 || distance > reach)
        return 0;
    if (before.key == keys[index]) {
        // Nothing after the push a slot holds has the key; a position taken out at the front,
        // or one whose key is another (the low half turned), has none nearer either.
        if (distance > index || keys[index - distance] != keys[index])
            return 0;
        return distance;
    }
    const std::size_t count = std::min(index, static_cast<std::size_t>(maxLength_));
#if defined(TRACOMP_AVX2)
    return hasAvx2() ? avx2Nearest(keys, index, count) : scalarNearest(keys, index, count);
#else
    return scalarNearest(keys, index, count);
#endif
}

void KeyMatches::push(std::uint64_t position, const std::uint32_t* keys, std::size_t index) {
    position += offset_;
    highest_ = std::max(highest_, position + 1);
    Push& slot = slotOf(keys[index]);
    const std::size_t at = position & ringMask_;
    const Push before = slot;
    before_[at] = before;
    slot = {keys[index], static_cast<std::uint32_t>(position)};
    const std::size_t distance = nearest(position, keys, index, before);
    if (distance == 0) {
        lengths_[at] = 0;
        return;
    }
    // Within the limit the earlier position is still in the ring.
    const Lengths earlier = lengths_[(position - distance) & ringMask_];
    lengths_[at] = ((earlier << distance) | (Lengths(1) << distance)) & lengthMask_;
}

void KeyMatches::pop(std::uint64_t position, std::uint32_t key) {
    position += offset_;
    Push& slot = slotOf(key);
    assert(slot.key == key && slot.position == static_cast<std::uint32_t>(position) &&
           "only the tail is popped");
    slot = before_[position & ringMask_];
}

void KeyMatches::collect(std::uint64_t tail, int first, int limit, std::vector<int>& out) const {
    if (limit < first || limit < 1)
        return;
    assert(limit <= maxLength_);
    tail += offset_;
    const Lengths last = lengths_[tail & ringMask_];
    if (first <= 1 && (last & 2))
        out.push_back(1);
    const int from = std::max(first, 2);
    if (from > limit)
        return;
    Lengths both = last & lengths_[(tail - 1) & ringMask_];
    both &= ~Lengths(0) << from;
    both &= (Lengths(2) << limit) - 1;
    for (auto word = static_cast<std::uint64_t>(both); word; word &= word - 1)
        out.push_back(__builtin_ctzll(word));
    for (auto word = static_cast<std::uint64_t>(both >> 64); word; word &= word - 1)
        out.push_back(64 + __builtin_ctzll(word));
}
