// Atoms, loops and their statistics.
//
// Equality of loops walks the two bodies in step and stops at the first unequal pair; it
// recurses only into nested loops, whose depth the folding keeps logarithmic in the number of
// payloads. Destruction never recurses: see destroyItems().
#include "reference/loop.h"

namespace reference {

namespace {

// Maximum and minimum fields treat a negative value as "none".
void widenMax(std::int64_t& acc, std::int64_t value) {
    if (acc < 0 || acc < value)
        acc = value;
}

void widenMin(std::int64_t& acc, std::int64_t value) {
    if (acc < 0 || (value >= 0 && value < acc))
        acc = value;
}

} // namespace

void LoopStatistics::combine(const LoopStatistics& other) {
    loopCount += other.loopCount;
    widenMax(maxIterations, other.maxIterations);
    widenMin(minIterations, other.minIterations);
    widenMax(maxLoopLength, other.maxLoopLength);
    widenMin(minLoopLength, other.minLoopLength);
}

LoopItem::~LoopItem() = default;

void Atom::print(std::ostream& stream) const {
    stream << ' ' << static_cast<const void*>(payload);
}

bool Atom::equals(const LoopItem* other) const {
    return other && other->itemType() == LoopItemType::Atom &&
           static_cast<const Atom*>(other)->payload == payload;
}

LoopStatistics Atom::statistics() const {
    return LoopStatistics();
}

Loop::Loop(LoopItem* body, std::uint32_t iterations, int length)
    : LoopItem(LoopItemType::Loop, nullptr, nullptr), body(body), iterations(iterations),
      length(length) {
    if (length > 0)
        return;
    this->length = 0;
    for (LoopItem* item = body; item; item = item->next)
        ++this->length;
}

Loop::~Loop() {
    destroyItems(body);
}

void Loop::print(std::ostream& stream) const {
    stream << '(';
    for (const LoopItem* item = body; item; item = item->next)
        item->print(stream);
    stream << ')' << iterations;
}

bool Loop::sameBody(const LoopItem* other) const {
    if (!other || other->itemType() != LoopItemType::Loop)
        return false;
    const Loop* that = static_cast<const Loop*>(other);
    if (that->length != length)
        return false;
    const LoopItem* a = body;
    const LoopItem* b = that->body;
    for (; a && b; a = a->next, b = b->next) {
        if (!a->equals(b))
            return false;
    }
    // A body list that disagrees with its length must not pass for a shorter one.
    return !a && !b;
}

bool Loop::equals(const LoopItem* other) const {
    // The count is the cheap half of the test: look at it before the bodies.
    if (!other || other->itemType() != LoopItemType::Loop ||
        static_cast<const Loop*>(other)->iterations != iterations)
        return false;
    return sameBody(other);
}

LoopStatistics Loop::statistics() const {
    LoopStatistics result;
    result.loopCount = 1;
    result.maxIterations = result.minIterations = iterations;
    result.maxLoopLength = result.minLoopLength = length;
    for (const LoopItem* item = body; item; item = item->next)
        result.combine(item->statistics());
    return result;
}

void destroyItems(LoopItem* first) {
    while (first) {
        LoopItem* item = first;
        first = item->next;
        if (item->itemType() == LoopItemType::Loop) {
            // Move the body in front of the rest of the walk, so that the loop's own
            // destructor finds nothing left to destroy.
            Loop* loop = static_cast<Loop*>(item);
            if (LoopItem* body = loop->body) {
                loop->body = nullptr;
                LoopItem* last = body;
                while (last->next)
                    last = last->next;
                last->next = first;
                first = body;
            }
        }
        delete item;
    }
}

} // namespace reference
