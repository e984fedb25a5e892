// Items of a folded sequence: atoms that stand for one payload each, and loops that hold one
// copy of a repeated run of items together with its repetition count.
//
// A sequence of millions of payloads must cost little more than the payloads themselves, so an
// item is one tagged word (a payload pointer, or a loop pointer with its low bit set) and every
// item carries a 32-bit equality key beside it: items that compare equal have equal keys, so a
// different key settles a comparison at once. A loop is one allocation holding its body's items
// and keys; its body never changes once made, only its iteration count does. Payloads stay
// with whoever created them; loops own their bodies. Iteration counts are unsigned 32-bit: a
// loop may repeat up to 4294967295 times, and the statistics use 64-bit fields so that such
// counts and the "none" marker (-1) stay apart.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <ostream>

enum class LoopItemType { Atom, Loop };

// The largest iteration count a loop can hold; a fold that would go beyond it is not made.
constexpr std::uint32_t maxLoopIterations = 4294967295u;

// Loop counts and extremes of a sequence; each extreme is -1 while no loop contributed to it.
struct LoopStatistics {
    std::int64_t loopCount = 0;
    std::int64_t maxIterations = -1;
    std::int64_t minIterations = -1;
    std::int64_t maxLoopLength = -1;
    std::int64_t minLoopLength = -1;

    // Adds other's loops into this accumulator and widens the extremes by other's.
    void combine(const LoopStatistics& other);
};

// The durations of a loop's iterations, kept as exact sums so that the statistics of loops
// that fold together merge exactly: counts and sums add, extremes widen, and the slowest
// iteration keeps its place among all. An iteration lasts from its first event to its last;
// a clock that goes back makes it negative.
struct IterationTimes {
    std::uint64_t count = 0;
    __int128 sum = 0;
    unsigned __int128 squares = 0;
    std::int64_t min = 0;
    std::int64_t max = 0;
    // The first of the longest iterations, counted from 1; 0 while there is none.
    std::uint64_t slowest = 0;
    // False once any part came from where the times were not known.
    bool known = true;

    void add(std::int64_t duration);
    // Takes in the iterations of later, which come after these.
    void append(const IterationTimes& later);
};

// The times of one loop: its iterations, and the events that begin and end the occurrence
// that the loop item stands for. A loop in a body stands for its executions in every
// iteration of the loops around it: their iterations are all in its statistics, and the time
// from first to last event of all but the one at hand in otherTotal.
struct LoopTimes {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    __int128 otherTotal = 0;
    IterationTimes iterations;

    // From first to last event, of every execution.
    __int128 total() const { return otherTotal + static_cast<std::int64_t>(last - first); }
};

class Loop;

// One item: an atom (a payload pointer, which must be even) or a loop.
class LoopItem {
public:
    LoopItem() = default;
    static LoopItem atom(void* payload) {
        assert((reinterpret_cast<std::uintptr_t>(payload) & 1) == 0 && "payloads are aligned");
        return LoopItem(reinterpret_cast<std::uintptr_t>(payload));
    }
    static LoopItem loop(Loop* loop) {
        return LoopItem(reinterpret_cast<std::uintptr_t>(loop) | 1);
    }

    LoopItemType itemType() const { return bits_ & 1 ? LoopItemType::Loop : LoopItemType::Atom; }
    bool isLoop() const { return bits_ & 1; }
    void* payload() const { return reinterpret_cast<void*>(bits_); }
    Loop* loop() const { return reinterpret_cast<Loop*>(bits_ & ~std::uintptr_t(1)); }

    bool operator==(const LoopItem& other) const { return bits_ == other.bits_; }

private:
    explicit LoopItem(std::uintptr_t bits) : bits_(bits) {}
    std::uintptr_t bits_ = 0;
};

class Loop {
public:
    // A loop holding copies of the given body items, which it then owns (the loops among them);
    // timed, with room for its times.
    static Loop* create(const LoopItem* items, const std::uint32_t* keys, int length,
                        std::uint32_t iterations, bool timed = false);
    // Destroys the loop and everything nested in its body, without recursion.
    static void destroy(Loop* loop);
    // Destroys the loops among the items, without recursion; atoms are left alone.
    static void destroyItems(const LoopItem* items, std::size_t count);

    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    int length() const { return length_; }
    LoopItem body(int i) const { return items()[i]; }
    std::uint32_t bodyKey(int i) const { return keys()[i]; }
    const LoopItem* bodyItems() const { return items(); }
    const std::uint32_t* bodyKeys() const { return keys(); }
    // Equal bodies have equal hashes.
    std::uint32_t bodyHash() const { return bodyHash_; }

    std::uint32_t iterations;
    // Loops nested in it, itself included: 1 for a body of atoms.
    int depth() const { return depth_; }
    // A loop of the input that the input never closed: it stands for its body once.
    bool unclosed = false;
    // Its times, null for a loop made without.
    LoopTimes* times() const { return times_; }

private:
    // Here, so that the loop keeps its size.
    std::uint16_t depth_;

public:
    // The equality key of a loop with this body hash and iteration count.
    static std::uint32_t keyOf(std::uint32_t bodyHash, std::uint32_t iterations);
    std::uint32_t key() const { return keyOf(bodyHash_, iterations); }

    // Statistics of this loop and of everything nested in it.
    LoopStatistics statistics() const;

private:
    Loop(int length, std::uint32_t iterations, std::uint32_t bodyHash, int depth)
        : iterations(iterations), depth_(static_cast<std::uint16_t>(depth < 65535 ? depth : 65535)),
          length_(length), bodyHash_(bodyHash) {}
    ~Loop() = default;

    LoopItem* items() const { return reinterpret_cast<LoopItem*>(const_cast<Loop*>(this) + 1); }
    std::uint32_t* keys() const { return reinterpret_cast<std::uint32_t*>(items() + length_); }

    int length_;
    std::uint32_t bodyHash_;
    // Apart from the loop: the search reads loops by the thousand, and keeps them dense.
    LoopTimes* times_ = nullptr;
};

// The depth of a loop over these items: one more than the deepest loop among them.
int loopDepthOver(const LoopItem* items, int length);

// Mixes a 32-bit value into a hash.
inline std::uint32_t hashCombine(std::uint32_t hash, std::uint32_t value) {
    std::uint64_t x = (static_cast<std::uint64_t>(hash) << 32 | value) * 0x9e3779b97f4a7c15ull;
    x ^= x >> 29;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 32;
    return static_cast<std::uint32_t>(x);
}
