// The search at the end of the sequence.
//
// The lengths n that can do anything at one append are few: forming a loop of length n needs
// the item n places back to equal the tail (the first pair compared) and the newest copy to
// begin with an item that may begin a loop, extending needs a loop of length n standing n
// places back, and merging happens at n = 1 only. The search collects those lengths from the
// keys (the bit sets of keymatches.h where the window bounds the cuts and the limit is small,
// a scan of the key array otherwise), the run of items at the tail that cannot begin a loop
// and the list of loop positions, then visits them in increasing order with the usual
// preference for each, which gives the same folds as visiting every length. The restarts are a
// loop; each one shortens the sequence, so the search ends.
//
// A fold that would lift an iteration count beyond maxLoopIterations is not made: the pair
// counts as unequal and the search goes on, so counts never wrap.
#include "loopdetection.h"

#include "avx2.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// True when a count may grow by add without wrapping.
bool canGrow(std::uint32_t iterations, std::uint32_t add) {
    return iterations <= maxLoopIterations - add;
}

std::uint32_t mixPointer(const void* pointer) {
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    return hashCombine(static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value));
}

// Appends to out, in increasing n, every n in [first, limit] whose copy test can pass its first
// two pairs: keys[tail - n] == keys[tail], and for n > 1 also keys[tail - n - 1] ==
// keys[tail - 1]. Small alphabets make the first pair match at many lengths; the second pair
// settles most of them here, several lengths at a time, instead of one by one in the copy test.
// This scan runs at every append, so it uses the widest vectors the processor has.
#if defined(TRACOMP_AVX2)
__attribute__((target("avx2"))) int scanEqualKeysAvx2(const std::uint32_t* keys, std::size_t tail,
                                                      int n, int limit, std::vector<int>& out) {
    const __m256i wantLast = _mm256_set1_epi32(static_cast<int>(keys[tail]));
    const __m256i wantBefore = _mm256_set1_epi32(static_cast<int>(keys[tail - 1]));
    // Lane j stands for length n + 7 - j.
    for (; n + 7 <= limit; n += 8) {
        const __m256i first =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + tail - n - 7));
        const __m256i second =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + tail - n - 8));
        const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi32(first, wantLast),
                                              _mm256_cmpeq_epi32(second, wantBefore));
        const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(both));
        if (!mask)
            continue;
        for (int lane = 7; lane >= 0; --lane) {
            if (mask & (1 << lane))
                out.push_back(n + 7 - lane);
        }
    }
    return n;
}
#endif

void collectEqualKeys(const std::uint32_t* keys, std::size_t tail, int first, int limit,
                      std::vector<int>& out) {
    if (limit < first)
        return;
    const std::uint32_t last = keys[tail];
    const std::uint32_t beforeLast = keys[tail - 1];
    if (first <= 1 && beforeLast == last)
        out.push_back(1);
    int n = std::max(first, 2);
#if defined(TRACOMP_AVX2)
    if (hasAvx2())
        n = scanEqualKeysAvx2(keys, tail, n, limit, out);
#endif
#if defined(__SSE2__)
    const __m128i wantLast = _mm_set1_epi32(static_cast<int>(last));
    const __m128i wantBefore = _mm_set1_epi32(static_cast<int>(beforeLast));
    // Lane j stands for length n + 3 - j.
    for (; n + 3 <= limit; n += 4) {
        const __m128i first =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + tail - n - 3));
        const __m128i second =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + tail - n - 4));
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi32(first, wantLast), _mm_cmpeq_epi32(second, wantBefore));
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(both));
        if (!mask)
            continue;
        for (int lane = 3; lane >= 0; --lane) {
            if (mask & (1 << lane))
                out.push_back(n + 3 - lane);
        }
    }
#endif
    for (; n <= limit; ++n) {
        if (keys[tail - n] == last && keys[tail - n - 1] == beforeLast)
            out.push_back(n);
    }
}

} // namespace

LoopDetection::LoopDetection(int maxPatternLength) : maxPatternLength_(maxPatternLength) {}

LoopDetection::~LoopDetection() {
    Loop::destroyItems(items_.data(), items_.size());
}

void LoopDetection::reserve(std::size_t items) {
    items_.reserve(items);
    keys_.reserve(items);
}

std::uint32_t LoopDetection::payloadKey(const void* payload) {
    return mixPointer(payload);
}

bool LoopDetection::payloadsEqual(const void* a, const void* b, std::uint32_t) {
    return a == b;
}

bool LoopDetection::canStartLoop(LoopItem) {
    return true;
}

void LoopDetection::payloadDropped(void*) {}

std::uint64_t LoopDetection::payloadTime(const void*) {
    return 0;
}

std::uint64_t LoopDetection::firstTime(LoopItem item) {
    if (!item.isLoop())
        return payloadTime(item.payload());
    const LoopTimes* times = item.loop()->times();
    return times ? times->first : 0;
}

std::uint64_t LoopDetection::lastTime(LoopItem item) {
    if (!item.isLoop())
        return payloadTime(item.payload());
    const LoopTimes* times = item.loop()->times();
    return times ? times->last : 0;
}

std::int64_t LoopDetection::span(const LoopItem* items, std::size_t n) {
    return static_cast<std::int64_t>(lastTime(items[n - 1]) - firstTime(items[0]));
}

void LoopDetection::mergeCopies(const LoopItem* kept, const LoopItem* other, int n,
                                bool otherFirst) {
    for (int k = 0; k < n; ++k) {
        if (!kept[k].isLoop() || !other[k].isLoop())
            continue;
        Loop* into = kept[k].loop();
        const Loop* from = other[k].loop();
        LoopTimes* to = into->times();
        const LoopTimes* given = from->times();
        if (!to || !given)
            continue;
        // In a body the loop stands for all its executions, the earliest first: no span is
        // taken from its own events any more.
        const __int128 together = to->total() + given->total();
        if (otherFirst) {
            IterationTimes all = given->iterations;
            all.append(to->iterations);
            to->iterations = all;
            to->first = given->first;
        } else {
            to->iterations.append(given->iterations);
        }
        to->otherTotal = together - static_cast<std::int64_t>(to->last - to->first);
        markKnown(into);
        mergeCopies(into->bodyItems(), from->bodyItems(), into->length(), otherFirst);
    }
}

void LoopDetection::reportDropped(const LoopItem* items, std::size_t count) {
    // Kept from call to call: a fold drops copies at nearly every append.
    std::vector<const Loop*>& pending = dropPending_;
    pending.clear();
    auto visit = [&](LoopItem item) {
        if (item.isLoop())
            pending.push_back(item.loop());
        else
            payloadDropped(item.payload());
    };
    for (std::size_t i = 0; i < count; ++i)
        visit(items[i]);
    while (!pending.empty()) {
        const Loop* loop = pending.back();
        pending.pop_back();
        for (int i = 0; i < loop->length(); ++i)
            visit(loop->body(i));
    }
}

void LoopDetection::advanceFinal() {
    if (finalWindow_ > 0 && logicalSize() > finalWindow_)
        finalEnd_ = std::max(finalEnd_, logicalSize() - finalWindow_);
}

void LoopDetection::takeFinal(std::vector<LoopItem>& out, std::size_t keep) {
    const std::size_t final = finalEnd_ - base_;
    if (final <= keep)
        return;
    const std::size_t count = final - keep;
    out.insert(out.end(), items_.begin(), items_.begin() + static_cast<long>(count));
    // The spots go in increasing position: those of the items taken come first.
    std::size_t takenSpots = 0;
    while (takenSpots < loopPositions_.size() && loopPositions_[takenSpots].position < count) {
        takenStatistics_.combine(items_[loopPositions_[takenSpots].position].loop()->statistics());
        ++takenSpots;
    }
    items_.eraseFront(count);
    keys_.eraseFront(count);
    std::vector<LoopSpot> kept(loopPositions_.begin() + static_cast<long>(takenSpots),
                               loopPositions_.end());
    loopPositions_.clear();
    newestSpotEndingAt_.clear();
    for (const LoopSpot& spot : kept) {
        const std::uint32_t position = spot.position - static_cast<std::uint32_t>(count);
        const std::size_t end = position + static_cast<std::size_t>(spot.length);
        const auto index = static_cast<std::int32_t>(loopPositions_.size());
        loopPositions_.push_back({position, spot.length, newestSpotEndingAt_.assign(end, index)});
    }
    base_ += count;
}

void LoopDetection::push(LoopItem item, std::uint32_t key) {
    if (!item.isLoop() && !canStartLoop(item))
        ++refusedRun_;
    else
        refusedRun_ = 0;
    if (item.isLoop()) {
        const std::uint32_t position = static_cast<std::uint32_t>(items_.size());
        const std::int32_t length = item.loop()->length();
        const std::size_t end = position + static_cast<std::size_t>(length);
        const auto spot = static_cast<std::int32_t>(loopPositions_.size());
        loopPositions_.push_back({position, length, newestSpotEndingAt_.assign(end, spot)});
    }
    items_.push_back(item);
    keys_.push_back(key);
    // Made at the first push, once the window is known (an input loop's body sets it to none
    // right after it is made). Nothing before the final items is cut again: the tail never
    // falls more than the window (and the one item a fold puts back) behind the furthest it
    // reached.
    if (!keyMatches_ && finalWindow_ > 0 && maxPatternLength_ >= 1 &&
        maxPatternLength_ <= KeyMatches::largestLength)
        keyMatches_ = std::make_unique<KeyMatches>(maxPatternLength_, finalWindow_ + 1);
    if (keyMatches_)
        keyMatches_->push(logicalSize() - 1, keys_.data(), keys_.size() - 1);
}

void LoopDetection::truncate(std::size_t position) {
    // The spots go newest first, and the newest spot heads the chain of its end.
    while (!loopPositions_.empty() && loopPositions_.back().position >= position) {
        const LoopSpot& spot = loopPositions_.back();
        const std::size_t end = spot.position + static_cast<std::size_t>(spot.length);
        if (spot.sameEnd < 0)
            newestSpotEndingAt_.erase(end);
        else
            newestSpotEndingAt_.assign(end, spot.sameEnd);
        loopPositions_.pop_back();
    }
    // Every fold takes the run with it: a new loop's newest copy begins before the run, and a
    // loop being extended or at the tail stands before it.
    refusedRun_ = 0;
    if (keyMatches_) {
        for (std::size_t i = items_.size(); i-- > position;)
            keyMatches_->pop(base_ + i, keys_[i]);
    }
    items_.resize(position);
    keys_.resize(position);
}

void LoopDetection::rekeyTail(std::size_t tail, std::uint32_t key) {
    assert(tail + 1 == keys_.size() && "only the tail is given another key");
    if (keyMatches_)
        keyMatches_->pop(base_ + tail, keys_[tail]);
    keys_[tail] = key;
    if (keyMatches_)
        keyMatches_->push(base_ + tail, keys_.data(), tail);
}

void LoopDetection::destroyFrom(std::size_t first, std::size_t end) {
    if (reportDrops_)
        reportDropped(items_.data() + first, end - first);
    Loop::destroyItems(items_.data() + first, end - first);
}

void LoopDetection::append(void* payload) {
    append(payload, payloadKey(payload));
}

void LoopDetection::append(void* payload, std::uint32_t key) {
    push(LoopItem::atom(payload), key);
    if (items_.size() > 1)
        search();
    advanceFinal();
}

void LoopDetection::appendItem(LoopItem item, std::uint32_t key, bool searchAfter) {
    push(item, key);
    if (searchAfter && items_.size() > 1)
        search();
    advanceFinal();
}

Loop* LoopDetection::releaseAsLoop(std::uint32_t iterations) {
    assert(base_ == 0 && "a sequence whose items were taken is no loop body");
    Loop* loop = Loop::create(items_.data(), keys_.data(), static_cast<int>(items_.size()),
                              iterations, timed_);
    items_.clear();
    keys_.clear();
    loopPositions_.clear();
    newestSpotEndingAt_.clear();
    refusedRun_ = 0;
    if (keyMatches_)
        keyMatches_->clear();
    return loop;
}

void LoopDetection::computeStatistics() {
    statistics_ = takenStatistics_;
    for (const LoopSpot& spot : loopPositions_)
        statistics_.combine(items_[spot.position].loop()->statistics());
}

bool LoopDetection::itemsEqual(LoopItem a, std::uint32_t keyA, LoopItem b, std::uint32_t keyB) {
    if (keyA != keyB || a.isLoop() != b.isLoop())
        return false;
    if (!a.isLoop())
        return payloadsEqual(a.payload(), b.payload(), keyA);
    return loopsEqual(a.loop(), b.loop(), true);
}

bool LoopDetection::sameBody(const Loop* a, const Loop* b) {
    return loopsEqual(a, b, false);
}

// Walks both bodies in step with an explicit stack: input loops may nest deeper than the call
// stack would allow.
bool LoopDetection::loopsEqual(const Loop* a, const Loop* b, bool compareIterations) {
    if (a->length() != b->length() || a->bodyHash() != b->bodyHash())
        return false;
    if (compareIterations && a->iterations != b->iterations)
        return false;
    pairs_.clear();
    pairs_.push_back({a, b, 0});
    while (!pairs_.empty()) {
        Pair& top = pairs_.back();
        if (top.next == top.a->length()) {
            pairs_.pop_back();
            continue;
        }
        const int i = top.next++;
        const LoopItem x = top.a->body(i);
        const LoopItem y = top.b->body(i);
        if (top.a->bodyKey(i) != top.b->bodyKey(i) || x.isLoop() != y.isLoop())
            return false;
        if (!x.isLoop()) {
            if (!payloadsEqual(x.payload(), y.payload(), top.a->bodyKey(i)))
                return false;
            continue;
        }
        const Loop* p = x.loop();
        const Loop* q = y.loop();
        if (p->length() != q->length() || p->bodyHash() != q->bodyHash() ||
            p->iterations != q->iterations)
            return false;
        pairs_.push_back({p, q, 0});
    }
    return true;
}

void LoopDetection::search() {
    for (;;) {
        while (!items_.empty() && items_.back().isLoop() && absorbPreceding()) {
        }
        const std::size_t size = items_.size();
        if (size < 2)
            return;
        const std::size_t tail = size - 1;
        // Both copies of a candidate must still be held: items taken out are final anyway.
        const int sizeLimit = static_cast<int>(std::min<std::size_t>(size / 2, 1u << 30));
        const int limit = std::max(0, std::min(sizeLimit, maxPatternLength_));

        // The lengths worth visiting: an equal key n places back (where the newest copy may
        // begin a loop), a loop of length n there, and n = 1 for merging two loops.
        candidates_.clear();
        const int firstStartable =
            static_cast<int>(std::min<std::size_t>(refusedRun_, 1u << 30)) + 1;
        if (keyMatches_)
            keyMatches_->collect(base_ + tail, firstStartable, limit, candidates_);
        else
            collectEqualKeys(keys_.data(), tail, firstStartable, limit, candidates_);
        // Loops of length n standing n places back end at the tail; merging looks at the loop
        // right before the tail whatever its length.
        loopCandidates_.clear();
        endingAtTail_.clear();
        for (std::int32_t spot = newestSpotEndingAt_.find(tail); spot >= 0;
             spot = loopPositions_[static_cast<std::size_t>(spot)].sameEnd)
            endingAtTail_.push_back(loopPositions_[static_cast<std::size_t>(spot)].position);
        // Newest first is nearest first: n increases along the chain.
        for (std::uint32_t position : endingAtTail_) {
            const std::size_t n = tail - position;
            // An empty loop at the tail ends there too; it has nothing to extend.
            if (n > 1 && n <= static_cast<std::size_t>(limit))
                loopCandidates_.push_back(static_cast<int>(n));
        }
        if (limit >= 1 && items_[tail - 1].isLoop())
            loopCandidates_.insert(loopCandidates_.begin(), 1);

        bool restart = false;
        // Both lists ascend; the lengths are visited in increasing order, each once.
        std::size_t nextKey = 0;
        std::size_t nextLoop = 0;
        while (nextKey < candidates_.size() || nextLoop < loopCandidates_.size()) {
            int n;
            if (nextLoop == loopCandidates_.size() ||
                (nextKey < candidates_.size() && candidates_[nextKey] < loopCandidates_[nextLoop]))
                n = candidates_[nextKey++];
            else if (nextKey == candidates_.size() ||
                     loopCandidates_[nextLoop] < candidates_[nextKey])
                n = loopCandidates_[nextLoop++];
            else {
                n = candidates_[nextKey++];
                ++nextLoop;
            }
            const std::size_t x = tail - n;
            // Longer lengths reach further back: none of them may change a final item.
            if (!changeable(x))
                break;
            const LoopItem item = items_[x];
            if (item.isLoop()) {
                if (extendLoop(x)) {
                    restart = true;
                    break;
                }
                if (n == 1 && items_[tail].isLoop()) {
                    Loop* older = item.loop();
                    Loop* newer = items_[tail].loop();
                    if (canGrow(older->iterations, newer->iterations) && sameBody(older, newer)) {
                        older->iterations += newer->iterations;
                        if (LoopTimes* times = older->times(); times && newer->times()) {
                            const LoopTimes& later = *newer->times();
                            times->iterations.append(later.iterations);
                            times->last = later.last;
                            times->otherTotal += later.otherTotal;
                            markKnown(older);
                            mergeCopies(older->bodyItems(), newer->bodyItems(), older->length(),
                                        false);
                        }
                        if (reportDrops_)
                            reportDropped(&items_[tail], 1);
                        Loop::destroy(newer);
                        truncate(tail);
                        rekeyTail(x, older->key());
                        return;
                    }
                }
            }
            if (keys_[x] != keys_[tail])
                continue;
            // Whether the newest copy may begin a loop is one look at one item, where the copy
            // test may compare n pairs: a long run of items that cannot begin one (returns
            // after a deep recursion) would otherwise compare every pair at every length.
            if (changeable(tail + 1 - 2 * static_cast<std::size_t>(n)) &&
                canStartLoop(items_[x + 1]) && copiesEqual(x + 1 - n, tail + 1 - n, n) &&
                loopDepthOver(items_.data() + (tail + 1 - n), n) <= maxDepth_) {
                restart = formLoop(n);
                if (!restart)
                    return;
                break;
            }
        }
        if (restart)
            continue;

        // Lengths above size/2 can still add an iteration to a loop standing that far back.
        const std::size_t extendLimit =
            std::min<std::size_t>(maxPatternLength_ > 0 ? maxPatternLength_ : 0, logicalSize() - 1);
        for (std::uint32_t position : endingAtTail_) {
            const std::size_t n = tail - position;
            if (n <= static_cast<std::size_t>(limit))
                continue;
            if (n > extendLimit || !changeable(position))
                break;
            if (extendLoop(position))
                return;
        }
        return;
    }
}

// The n items from older equal the n items from newer, pair by pair. The keys of both copies
// are compared first, as two contiguous runs; only when they all agree are the items
// themselves asked, the older of each pair first.
bool LoopDetection::copiesEqual(std::size_t older, std::size_t newer, int n) {
    const std::size_t count = static_cast<std::size_t>(n);
    if (std::memcmp(keys_.data() + older, keys_.data() + newer, count * sizeof(std::uint32_t)))
        return false;
    for (std::size_t k = count; k-- > 0;) {
        const LoopItem a = items_[older + k];
        const LoopItem b = items_[newer + k];
        if (a.isLoop() != b.isLoop())
            return false;
        if (a.isLoop() ? !loopsEqual(a.loop(), b.loop(), true)
                       : !payloadsEqual(a.payload(), b.payload(), keys_[older + k]))
            return false;
    }
    return true;
}

bool LoopDetection::absorbPreceding() {
    const std::size_t tail = items_.size() - 1;
    Loop* loop = items_[tail].loop();
    const int length = loop->length();
    // A body longer than what is held reaches back into items taken, or before the first.
    if (length < 1 || tail < static_cast<std::size_t>(length) || !canGrow(loop->iterations, 1))
        return false;
    const std::size_t first = tail - length;
    if (!changeable(first))
        return false;
    for (int k = 0; k < length; ++k) {
        if (!itemsEqual(items_[first + k], keys_[first + k], loop->body(k), loop->bodyKey(k)))
            return false;
    }
    if (LoopTimes* times = loop->times()) {
        IterationTimes all;
        all.add(span(items_.data() + first, static_cast<std::size_t>(length)));
        all.append(times->iterations);
        times->iterations = all;
        times->first = firstTime(items_[first]);
        markKnown(loop);
        mergeCopies(loop->bodyItems(), items_.data() + first, length, true);
    }
    destroyFrom(first, tail);
    truncate(first);
    ++loop->iterations;
    push(LoopItem::loop(loop), loop->key());
    return true;
}

bool LoopDetection::extendLoop(std::size_t position) {
    Loop* loop = items_[position].loop();
    const std::size_t n = items_.size() - 1 - position;
    if (static_cast<std::size_t>(loop->length()) != n || !canGrow(loop->iterations, 1))
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!itemsEqual(loop->body(static_cast<int>(i)), loop->bodyKey(static_cast<int>(i)),
                        items_[position + 1 + i], keys_[position + 1 + i]))
            return false;
    }
    if (LoopTimes* times = loop->times()) {
        times->iterations.add(span(items_.data() + position + 1, n));
        times->last = lastTime(items_.back());
        markKnown(loop);
        mergeCopies(loop->bodyItems(), items_.data() + position + 1, static_cast<int>(n), false);
    }
    destroyFrom(position + 1, items_.size());
    truncate(position + 1);
    ++loop->iterations;
    rekeyTail(position, loop->key());
    return true;
}

bool LoopDetection::formLoop(int n) {
    const std::size_t size = items_.size();
    const std::size_t newest = size - n;
    Loop* loop = Loop::create(items_.data() + newest, keys_.data() + newest, n, 2, timed_);
    const std::size_t older = size - 2 * static_cast<std::size_t>(n);
    if (LoopTimes* times = loop->times()) {
        const std::size_t count = static_cast<std::size_t>(n);
        times->first = firstTime(items_[older]);
        times->last = lastTime(items_[size - 1]);
        times->iterations.add(span(items_.data() + older, count));
        times->iterations.add(span(items_.data() + newest, count));
        markKnown(loop);
        mergeCopies(loop->bodyItems(), items_.data() + older, n, true);
    }
    destroyFrom(older, newest);
    truncate(older);
    push(LoopItem::loop(loop), loop->key());
    return base_ + older > 0;
}
