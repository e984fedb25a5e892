// The search at the end of the sequence.
//
// For a pattern length n the candidate item n places before the tail is reached by one more
// prev step than for n - 1, so walking the lengths in order costs nothing beyond the
// comparisons. The copy test compares from the tail backwards and stops at the first unequal
// pair; in a sequence that never repeats this is one comparison per length. The restarts are a
// loop rather than recursion; each one shortens the sequence, so the search ends.
//
// A fold that would lift an iteration count beyond maxLoopIterations is not made: the pair
// counts as unequal and the search goes on, so counts never wrap.
#include "reference/loopdetection.h"

#include <algorithm>

namespace reference {

namespace {

bool isLoop(const LoopItem* item) {
    return item->itemType() == LoopItemType::Loop;
}

// True when a count may grow by add without wrapping.
bool canGrow(std::uint32_t iterations, std::uint32_t add) {
    return iterations <= maxLoopIterations - add;
}

} // namespace

LoopDetection::LoopDetection(int maxPatternLength) : maxPatternLength_(maxPatternLength) {}

LoopDetection::~LoopDetection() {
    destroyItems(head_);
}

bool LoopDetection::canStartLoop(const LoopItem* first) {
    return true;
}

Atom* LoopDetection::createAtom(LoopItem* prev, void* payload, LoopItem* next) {
    return new Atom(prev, payload, next);
}

Loop* LoopDetection::createLoop(LoopItem* body, std::uint32_t iterations, int length) {
    return new Loop(body, iterations, length);
}

bool LoopDetection::itemsEqual(const LoopItem* a, const LoopItem* b) {
    return a && a->equals(b);
}

void LoopDetection::append(void* payload) {
    if (!tail_) {
        head_ = tail_ = createAtom(nullptr, payload, nullptr);
        size_ = 1;
        return;
    }
    Atom* atom = createAtom(tail_, payload, nullptr);
    tail_->next = atom;
    tail_ = atom;
    ++size_;
    search();
}

void LoopDetection::linkTail(LoopItem* item) {
    item->prev = tail_;
    item->next = nullptr;
    if (tail_)
        tail_->next = item;
    else
        head_ = item;
    tail_ = item;
    ++size_;
}

LoopItem* LoopDetection::releaseItems() {
    LoopItem* first = head_;
    head_ = tail_ = nullptr;
    size_ = 0;
    return first;
}

void LoopDetection::computeStatistics() {
    statistics_ = LoopStatistics();
    for (const LoopItem* item = head_; item; item = item->next)
        statistics_.combine(item->statistics());
}

void LoopDetection::search() {
    for (;;) {
        while (tail_ && isLoop(tail_) && absorbPreceding(static_cast<Loop*>(tail_))) {
        }
        if (!tail_)
            return;

        const int limit = std::max(0, std::min(size_ / 2, maxPatternLength_));
        LoopItem* x = tail_; // the item n places before the tail
        bool restart = false;
        int n = 1;
        for (; n <= limit; ++n) {
            x = x->prev;
            if (!x)
                return; // links shorter than size_: nothing sound to fold
            const bool xIsLoop = isLoop(x);
            if (xIsLoop && extendLoop(x, n)) {
                restart = true;
                break;
            }
            if (n == 1 && xIsLoop && isLoop(tail_)) {
                Loop* older = static_cast<Loop*>(x);
                Loop* newer = static_cast<Loop*>(tail_);
                if (canGrow(older->iterations, newer->iterations) && older->sameBody(newer)) {
                    older->iterations += newer->iterations;
                    older->next = nullptr;
                    delete newer;
                    tail_ = older;
                    --size_;
                    return;
                }
            }
            // Older copy from x backwards, newer copy from the tail backwards.
            LoopItem* a = x;
            const LoopItem* b = tail_;
            int k = 0;
            while (k < n && a && itemsEqual(a, b)) {
                a = a->prev;
                b = b->prev;
                ++k;
            }
            if (k == n && canStartLoop(x->next)) {
                restart = formLoop(x, a, n);
                if (!restart)
                    return;
                break;
            }
        }
        if (restart)
            continue;

        // Lengths above size/2 can still add an iteration to a loop standing that far back.
        const int extendLimit = std::min(maxPatternLength_, size_ - 1);
        for (n = limit + 1; n <= extendLimit; ++n) {
            x = x->prev;
            if (!x)
                return;
            if (isLoop(x) && extendLoop(x, n))
                return;
        }
        return;
    }
}

bool LoopDetection::absorbPreceding(Loop* loop) {
    const int length = loop->length;
    if (length < 1 || size_ - 1 < length || !canGrow(loop->iterations, 1))
        return false;
    LoopItem* first = loop;
    for (int k = 0; k < length; ++k) {
        first = first->prev;
        if (!first)
            return false;
    }
    const LoopItem* item = first;
    const LoopItem* bodyItem = loop->body;
    for (int k = 0; k < length; ++k) {
        if (!bodyItem || !itemsEqual(item, bodyItem))
            return false;
        item = item->next;
        bodyItem = bodyItem->next;
    }
    if (bodyItem)
        return false; // a body longer than its length is no copy of these items

    LoopItem* before = first->prev;
    loop->prev->next = nullptr;
    loop->prev = before;
    if (before)
        before->next = loop;
    else
        head_ = loop;
    destroyItems(first);
    ++loop->iterations;
    size_ -= length;
    return true;
}

bool LoopDetection::extendLoop(LoopItem* x, int n) {
    Loop* loop = static_cast<Loop*>(x);
    if (loop->length != n || !canGrow(loop->iterations, 1))
        return false;
    const LoopItem* bodyItem = loop->body;
    for (const LoopItem* item = x->next; item; item = item->next) {
        if (!bodyItem || !itemsEqual(bodyItem, item))
            return false;
        bodyItem = bodyItem->next;
    }
    if (bodyItem)
        return false;

    LoopItem* following = x->next;
    x->next = nullptr;
    destroyItems(following);
    ++loop->iterations;
    size_ -= n;
    tail_ = x;
    return true;
}

bool LoopDetection::formLoop(LoopItem* olderEnd, LoopItem* before, int n) {
    LoopItem* first = olderEnd->next;
    first->prev = nullptr;
    olderEnd->next = nullptr;
    Loop* loop = createLoop(first, 2, n);

    LoopItem* item = olderEnd;
    for (int k = 0; k < n; ++k) {
        LoopItem* prev = item->prev;
        delete item;
        item = prev;
    }

    loop->next = nullptr;
    if (!before) {
        loop->prev = nullptr;
        head_ = tail_ = loop;
        size_ = 1;
        return false;
    }
    before->next = loop;
    loop->prev = before;
    tail_ = loop;
    size_ += 1 - 2 * n;
    return true;
}

} // namespace reference
