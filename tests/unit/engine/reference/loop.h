// Items of a folded sequence: atoms that stand for one payload each, and loops that hold one
// copy of a repeated run of items together with its repetition count.
//
// Items form doubly linked lists (the top-level sequence of a detection and the body of every
// loop) and own nothing but loop bodies; payloads stay with whoever created them. Lists of
// millions of items are destroyed by destroyItems(), which flattens nested bodies into the list
// it is walking instead of recursing, so neither length nor nesting depth grows the stack.
// Iteration counts are unsigned 32-bit: a loop may repeat up to 4294967295 times, and the
// statistics use 64-bit fields so that such counts and the "none" marker (-1) stay apart.
#pragma once

#include <cstdint>
#include <ostream>

namespace reference {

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

class LoopItem {
public:
    LoopItem(const LoopItem&) = delete;
    LoopItem& operator=(const LoopItem&) = delete;
    virtual ~LoopItem();

    // LoopItemType::Atom or LoopItemType::Loop. Fixed by the class and asked at every position the
    // search visits, so it is a field rather than a virtual call.
    LoopItemType itemType() const { return type_; }
    // Diagnostic dump; no output of the program uses it.
    virtual void print(std::ostream& stream) const = 0;
    // The receiver is the item that came earlier in the sequence.
    virtual bool equals(const LoopItem* other) const = 0;
    // Statistics of this item and of everything nested in it.
    virtual LoopStatistics statistics() const = 0;

    LoopItem* prev;
    LoopItem* next;

protected:
    LoopItem(LoopItemType type, LoopItem* prev, LoopItem* next)
        : prev(prev), next(next), type_(type) {}

private:
    const LoopItemType type_;
};

class Atom : public LoopItem {
public:
    Atom(LoopItem* prev, void* payload, LoopItem* next)
        : LoopItem(LoopItemType::Atom, prev, next), payload(payload) {}

    void print(std::ostream& stream) const override;
    // Same payload pointer; subclasses compare what the payloads stand for.
    bool equals(const LoopItem* other) const override;
    LoopStatistics statistics() const override;

    void* payload; // not owned
};

class Loop : public LoopItem {
public:
    // Takes ownership of the body list. A length of 0 or less is counted from the list.
    Loop(LoopItem* body, std::uint32_t iterations, int length);
    ~Loop() override;

    void print(std::ostream& stream) const override;
    // Same body and same iteration count.
    bool equals(const LoopItem* other) const override;
    LoopStatistics statistics() const override;

    // Same length and pairwise equal body items; the iteration counts may differ.
    virtual bool sameBody(const LoopItem* other) const;

    LoopItem* body; // first item of the owned body list; null when empty
    std::uint32_t iterations;
    int length; // body items at the body's own level
};

// Destroys first and every item after it, with everything nested in loop bodies, without
// recursion. The links of the destroyed items are not restored on the way.
void destroyItems(LoopItem* first);

} // namespace reference
