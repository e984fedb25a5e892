// The stacks and the repetition of loop bodies.
//
// A stack is a vector of entries, oldest first. Nearly every entry is one element, and nearly
// every take is of the newest entry, so that path is a comparison and a pop. An entry may also
// be a run: a stretch of a pattern's items, repeated. Patterns never change once made and are
// shared, so splitting a run to take one element out of its newest copy costs a few entries,
// whatever the counts.
//
// At a loop end, the body's entries on each stack (what it left) and what it took of older
// elements are known. The other iterations take the same and leave the same entries, one
// iteration after the other. Where all those takes are plain, each iteration takes the same
// number of newest elements; where all name a model, each takes the same number of newest
// elements of each model, and models do not disturb each other. Either way the result has a
// closed form: what the later iterations take of the copies before them is the same for every
// copy, and what they take from older elements comes off in one sweep.
#include "repeatedstacks.h"

#include "objectholds.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <map>
#include <tuple>

namespace {

constexpr uint64_t endless = std::numeric_limits<uint64_t>::max();

// Iterations that a body of mixed takes is repeated one by one, times its takes: each take may
// rebuild the runs it takes from, and leaves entries of its own, so the bound keeps one loop end
// to a millisecond or two and the entries it makes to a few thousand.
constexpr uint64_t mixedRepetitionLimit = uint64_t(1) << 12;
// Entries those takes may look at, make or move, on average per take, and in all beyond
// that: a take naming a model passes over the copies that the iterations before it left of
// other models, which grow with every iteration, and a take from a run splits it, so that the
// work would grow with the square of the count. A take in a real trace finds its element at
// once or nearly, at the top of the stack.
constexpr uint64_t mixedVisitsPerTake = 4;
constexpr uint64_t mixedVisitSlack = 4096;
// Items the takes may filter out of runs, on average per take: a take that each iteration
// makes again from a run left by the one before filters about as many items as it visits
// entries, one that passes over every copy left before it filters them all.
constexpr uint64_t mixedFilteredPerTake = 8;

uint64_t sum(uint64_t a, uint64_t b) {
    return a > endless - b ? endless : a + b;
}

uint64_t product(uint64_t a, uint64_t b) {
    if (a == 0 || b == 0)
        return 0;
    return a > endless / b ? endless : a * b;
}

uint64_t difference(uint64_t a, uint64_t b) {
    return a == endless ? endless : a - std::min(a, b);
}

} // namespace

// An element as the stacks keep it: each entry and each item of a pattern that points to one
// holds it (objectholds.h), so that it goes once nothing on the stacks stands for it. A copy
// holds it again; a push takes over the pusher's hold, and a take hands one to the taker.
class RepeatedStacks::HeldElement {
public:
    HeldElement() = default;
    // Takes over a hold the caller had.
    struct Adopt {};
    HeldElement(void* element, Adopt) : element_(element) {}
    HeldElement(const HeldElement& other) : element_(other.element_) { hold(element_); }
    HeldElement(HeldElement&& other) noexcept : element_(other.handOver()) {}
    HeldElement& operator=(const HeldElement& other) {
        hold(other.element_);
        let(element_);
        element_ = other.element_;
        return *this;
    }
    HeldElement& operator=(HeldElement&& other) noexcept {
        if (this != &other) {
            let(element_);
            element_ = other.handOver();
        }
        return *this;
    }
    ~HeldElement() { let(element_); }

    void* get() const { return element_; }
    explicit operator bool() const { return element_ != nullptr; }
    // The hold goes to the caller.
    void* handOver() {
        void* element = element_;
        element_ = nullptr;
        return element;
    }

private:
    static void hold(void* element) { ObjectHolds::hold(static_cast<TDFObject*>(element)); }
    // Inline to the test: nearly every entry goes with its element handed over.
    static void let(void* element) {
        if (element && ObjectHolds::streaming())
            letGo(element);
    }
    static void letGo(void* element);

    void* element_ = nullptr;
};

namespace {
// Where the holds an operation lets go of are put, for the owner to hand to the stages
// (TraceListener::objectsLetGo): released here, each release waited for the object's line
// from the thread that last wrote it, at every return a long trace let go.
thread_local std::vector<TDFObject*>* letGoSink = nullptr;

class LetGoScope {
public:
    explicit LetGoScope(std::vector<TDFObject*>& to) : previous_(letGoSink) { letGoSink = &to; }
    ~LetGoScope() { letGoSink = previous_; }
    LetGoScope(const LetGoScope&) = delete;
    LetGoScope& operator=(const LetGoScope&) = delete;

private:
    std::vector<TDFObject*>* previous_;
};
} // namespace

void RepeatedStacks::HeldElement::letGo(void* element) {
    if (letGoSink)
        letGoSink->push_back(static_cast<TDFObject*>(element));
    else
        ObjectHolds::release(static_cast<TDFObject*>(element));
}

struct RepeatedStacks::Item {
    Item() = default;
    Item(const Item&) = default;
    Item(Item&&) = default;
    Item& operator=(const Item&) = default;
    Item& operator=(Item&&) = default;
    // Out of line, so that an entry, which nearly always has no run, goes inline.
    ~Item();

    // One element of a model, or else a run: items [begin, end) of pattern, copies times over.
    HeldElement element;
    uint32_t model = 0;
    std::shared_ptr<const Pattern> pattern;
    uint32_t begin = 0;
    uint32_t end = 0;
    uint64_t copies = 0;
};

struct RepeatedStacks::Pattern {
    std::vector<Item> items;
    // Elements of one pass over all items, in all and by model (sorted by model).
    uint64_t total = 0;
    std::vector<std::pair<uint32_t, uint64_t>> models;

    // Running sums over the items, so that a stretch of the pattern is counted without
    // looking into its items: runs of stretches of patterns of stretches would otherwise be
    // counted through every level, at a cost that multiplies with the depth. The sums are
    // wide enough never to saturate (items are below 2^32, each at most 2^64 - 1).
    using Wide = unsigned __int128;
    // prefix[i]: the elements of items [0, i).
    std::vector<Wide> prefix;
    // For each entry of models: the items holding that model, ascending, and the running sum
    // of the model's elements through each of them.
    struct ModelSums {
        std::vector<uint32_t> items;
        std::vector<Wide> through;
    };
    std::vector<ModelSums> modelSums;

    uint64_t countOf(uint32_t model) const {
        auto found =
            std::lower_bound(models.begin(), models.end(), std::make_pair(model, uint64_t(0)));
        return found != models.end() && found->first == model ? found->second : 0;
    }
    // Elements of items [begin, end), in all or of the model at index i of models.
    uint64_t stretchTotal(uint32_t begin, uint32_t end) const {
        return saturated(prefix[end] - prefix[begin]);
    }
    uint64_t stretchCountAt(std::size_t i, uint32_t begin, uint32_t end) const {
        const ModelSums& sums = modelSums[i];
        const auto through = [&sums](uint32_t position) -> Wide {
            const auto at = std::lower_bound(sums.items.begin(), sums.items.end(), position);
            return at == sums.items.begin() ? 0 : sums.through[at - sums.items.begin() - 1];
        };
        return saturated(through(end) - through(begin));
    }
    uint64_t stretchCount(uint32_t model, uint32_t begin, uint32_t end) const {
        auto found =
            std::lower_bound(models.begin(), models.end(), std::make_pair(model, uint64_t(0)));
        if (found == models.end() || found->first != model)
            return 0;
        return stretchCountAt(static_cast<std::size_t>(found - models.begin()), begin, end);
    }

    static uint64_t saturated(Wide count) {
        return count >= endless ? endless : static_cast<uint64_t>(count);
    }
};

RepeatedStacks::Item::~Item() = default;

struct RepeatedStacks::Partition {
    // One element, or a run kept apart, so that the entries of single elements stay small and
    // are pushed and popped as plain words.
    struct Entry {
        Entry() = default;
        // Takes over the caller's hold on the element.
        Entry(void* element, uint32_t model, uint64_t seq)
            : element(element, HeldElement::Adopt()), model(model), seq(seq) {}

        HeldElement element; // none for a run, and for a dead entry
        uint32_t model = 0;
        bool live = true;
        std::unique_ptr<Item> run;
        uint64_t seq = 0;

        static Entry of(const Item& item, uint64_t seq) {
            Entry entry;
            entry.seq = seq;
            if (item.element) {
                entry.element = item.element;
                entry.model = item.model;
            } else {
                entry.run = std::make_unique<Item>(item);
            }
            return entry;
        }
        // The entry as an item: a copy, cheap for one element.
        Item item() const {
            if (run)
                return *run;
            Item one;
            one.element = element;
            one.model = model;
            return one;
        }
        void kill() {
            live = false;
            element = HeldElement();
            run.reset();
        }
    };
    std::vector<Entry> entries;
    uint64_t total = 0;
    // Elements by model, made when a take first looks past the newest entry, then kept up
    // to date by single pushes and takes; dropped by bulk changes.
    std::unordered_map<uint32_t, uint64_t> perModel;
    bool perModelKept = false;
    std::size_t dead = 0;
    uint64_t touchedBy = 0;
};

namespace {

using Item = RepeatedStacks::Item;
using Pattern = RepeatedStacks::Pattern;
using Query = RepeatedStacks::Query;
using PatternPtr = std::shared_ptr<const Pattern>;

bool matches(const Item& item, const Query& query) {
    return !query.modelGiven || item.model == query.modelId;
}

// Matching elements in one pass over items [begin, end) of pattern.
uint64_t passCount(const Pattern& pattern, uint32_t begin, uint32_t end, const Query& query) {
    if (begin == 0 && end == pattern.items.size())
        return query.modelGiven ? pattern.countOf(query.modelId) : pattern.total;
    return query.modelGiven ? pattern.stretchCount(query.modelId, begin, end)
                            : pattern.stretchTotal(begin, end);
}

uint64_t itemCount(const Item& item, const Query& query) {
    if (item.element)
        return matches(item, query) ? 1 : 0;
    return product(item.copies, passCount(*item.pattern, item.begin, item.end, query));
}

// Calls add(model, count) for the elements of one copy of item, by model: models that it
// holds none of are left out.
template <typename Add> void forEachModel(const Item& item, Add add) {
    if (item.element) {
        add(item.model, uint64_t(1));
        return;
    }
    const Pattern& pattern = *item.pattern;
    const bool whole = item.begin == 0 && item.end == pattern.items.size();
    for (std::size_t i = 0; i < pattern.models.size(); ++i) {
        const uint64_t perPass =
            whole ? pattern.models[i].second : pattern.stretchCountAt(i, item.begin, item.end);
        if (perPass > 0)
            add(pattern.models[i].first, product(item.copies, perPass));
    }
}

// Adds the elements of factor copies of item to the counts.
void addCounts(const Item& item, uint64_t factor, uint64_t& total,
               std::map<uint32_t, uint64_t>& models) {
    total = sum(total, product(factor, itemCount(item, Query{})));
    forEachModel(item, [factor, &models](uint32_t model, uint64_t count) {
        uint64_t& counted = models[model];
        counted = sum(counted, product(factor, count));
    });
}

PatternPtr makePattern(std::vector<Item> items) {
    auto pattern = std::make_shared<Pattern>();
    std::map<uint32_t, uint64_t> models;
    std::map<uint32_t, Pattern::ModelSums> sums;
    pattern->prefix.reserve(items.size() + 1);
    pattern->prefix.push_back(0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const uint64_t count = itemCount(item, Query{});
        pattern->total = sum(pattern->total, count);
        pattern->prefix.push_back(pattern->prefix.back() + count);
        forEachModel(item, [&models, &sums, i](uint32_t model, uint64_t count) {
            uint64_t& counted = models[model];
            counted = sum(counted, count);
            Pattern::ModelSums& modelSums = sums[model];
            modelSums.through.push_back((modelSums.through.empty() ? 0 : modelSums.through.back()) +
                                        count);
            modelSums.items.push_back(static_cast<uint32_t>(i));
        });
    }
    pattern->models.assign(models.begin(), models.end());
    pattern->modelSums.reserve(sums.size());
    for (auto& modelSums : sums)
        pattern->modelSums.push_back(std::move(modelSums.second));
    pattern->items = std::move(items);
    return pattern;
}

// copies of items [begin, end) of pattern as one item, or none for no copy.
void appendRun(std::vector<Item>& out, const PatternPtr& pattern, uint32_t begin, uint32_t end,
               uint64_t copies) {
    if (copies == 0 || begin == end)
        return;
    if (end == begin + 1) {
        const Item& only = pattern->items[begin];
        if (copies == 1) {
            out.push_back(only);
            return;
        }
        if (!only.element) {
            Item run = only;
            run.copies = product(only.copies, copies);
            out.push_back(run);
            return;
        }
    }
    Item run;
    run.pattern = pattern;
    run.begin = begin;
    run.end = end;
    run.copies = copies;
    out.push_back(std::move(run));
}

// Items that one copy of a sequence may be written out as, rather than made a run of.
constexpr std::size_t longestWrittenOut = 16;

// copies of a sequence of items as items. One copy of a short sequence is written out; a
// longer one is a run even once, since a loop of two iterations leaves its body twice and
// nested ones would double the entries at every level.
void appendRepeated(std::vector<Item>& out, std::vector<Item> items, uint64_t copies) {
    if (items.empty() || copies == 0)
        return;
    if (copies == 1 && items.size() <= longestWrittenOut) {
        out.insert(out.end(), items.begin(), items.end());
        return;
    }
    const PatternPtr pattern = makePattern(std::move(items));
    appendRun(out, pattern, 0, static_cast<uint32_t>(pattern->items.size()), copies);
}

// Takes every element that a query matches out of items. A stretch of a pattern is filtered
// once, into a pattern of its own that every later copy shares: the same pattern appears in
// many runs, and filtering each copy again would cost as much as writing the runs out.
class Filter {
public:
    explicit Filter(const Query& query) : query(query) {}

    void append(std::vector<Item>& out, const Item& item) {
        ++work;
        if (item.element) {
            if (!matches(item, query))
                out.push_back(item);
            return;
        }
        if (!query.modelGiven)
            return;
        if (itemCount(item, query) == 0) {
            out.push_back(item);
            return;
        }
        appendStretch(out, item.pattern, item.begin, item.end, item.copies);
    }

    // copies of items [begin, end) of pattern, filtered.
    void appendStretch(std::vector<Item>& out, const PatternPtr& pattern, uint32_t begin,
                       uint32_t end, uint64_t copies) {
        const PatternPtr& left = stretch(pattern, begin, end);
        if (left)
            appendRun(out, left, 0, static_cast<uint32_t>(left->items.size()), copies);
    }

    std::vector<Item> items(const Item* first, const Item* last) {
        std::vector<Item> out;
        for (const Item* item = first; item != last; ++item)
            append(out, *item);
        return out;
    }

    const Query query;
    // Items looked at, for the bound on the work of takes.
    uint64_t work = 0;

private:
    // The stretch filtered, or null when nothing is left of it.
    const PatternPtr& stretch(const PatternPtr& pattern, uint32_t begin, uint32_t end) {
        const auto key = std::make_tuple(pattern.get(), begin, end);
        auto found = done_.find(key);
        if (found != done_.end())
            return found->second.left;
        std::vector<Item> left = items(pattern->items.data() + begin, pattern->items.data() + end);
        PatternPtr made = left.empty() ? nullptr : makePattern(std::move(left));
        return done_.emplace(key, Filtered{pattern, std::move(made)}).first->second.left;
    }

    struct Filtered {
        // Held, so that no other pattern takes its address while the filter lives.
        PatternPtr pattern;
        PatternPtr left;
    };
    std::map<std::tuple<const Pattern*, uint32_t, uint32_t>, Filtered> done_;
};

void appendStripped(std::vector<Item>& out, const Item& item, Filter& filter, uint64_t count);

// One pass over the items (of pattern, from begin, when given, so that an untouched stretch
// stays a stretch of it) with its count newest matching elements taken out; count is below
// what the pass holds.
void appendStrippedPass(std::vector<Item>& out, const PatternPtr& pattern, const Item* items,
                        uint32_t begin, uint32_t end, Filter& filter, uint64_t count) {
    std::vector<std::vector<Item>> after; // newest first
    std::vector<Item> partial;
    uint32_t j = end;
    while (count > 0) {
        assert(j > begin && "the pass holds more than is taken");
        --j;
        ++filter.work;
        const Item& item = items[j];
        const uint64_t held = itemCount(item, filter.query);
        if (held <= count) {
            count -= held;
            after.emplace_back();
            filter.append(after.back(), item);
            continue;
        }
        appendStripped(partial, item, filter, count);
        count = 0;
        ++j; // item j is the partial one: [begin, j - 1) stays
        break;
    }
    // Without a partial item, [begin, j) stays; with one, [begin, j - 1).
    const uint32_t keep = partial.empty() ? j : j - 1;
    if (pattern) {
        appendRun(out, pattern, begin, keep, 1);
    } else {
        out.insert(out.end(), items + begin, items + keep);
    }
    out.insert(out.end(), partial.begin(), partial.end());
    for (auto piece = after.rbegin(); piece != after.rend(); ++piece)
        out.insert(out.end(), piece->begin(), piece->end());
}

// The item with its count newest matching elements taken out (count at most what it holds).
void appendStripped(std::vector<Item>& out, const Item& item, Filter& filter, uint64_t count) {
    if (count == 0) {
        out.push_back(item);
        return;
    }
    const uint64_t held = itemCount(item, filter.query);
    if (count >= held) {
        filter.append(out, item);
        return;
    }
    // A run, since an element holds at most one.
    const Pattern& pattern = *item.pattern;
    const uint64_t perCopy = passCount(pattern, item.begin, item.end, filter.query);
    const uint64_t whole = count / perCopy;
    const uint64_t rest = count % perCopy;
    const uint64_t untouched = difference(item.copies, whole + (rest ? 1 : 0));
    appendRun(out, item.pattern, item.begin, item.end, untouched);
    if (rest)
        appendStrippedPass(out, item.pattern, pattern.items.data(), item.begin, item.end, filter,
                           rest);
    if (whole)
        filter.appendStretch(out, item.pattern, item.begin, item.end, whole);
}

// The newest matching element of an item that holds one, with a hold of its own for the
// caller, and what is left of the item; its model goes to model.
void* takeOne(const Item& item, const Query& query, std::vector<Item>& rest, uint32_t& model) {
    if (item.element) {
        model = item.model;
        return RepeatedStacks::HeldElement(item.element).handOver();
    }
    const Pattern& pattern = *item.pattern;
    uint32_t j = item.end;
    do {
        assert(j > item.begin && "the item holds a match");
        --j;
    } while (itemCount(pattern.items[j], query) == 0);
    appendRun(rest, item.pattern, item.begin, item.end, item.copies - 1);
    appendRun(rest, item.pattern, item.begin, j, 1);
    void* taken = takeOne(pattern.items[j], query, rest, model);
    appendRun(rest, item.pattern, j + 1, item.end, 1);
    return taken;
}

bool sameRun(const Item& a, const Item& b) {
    return !a.element && !b.element && a.pattern == b.pattern && a.begin == b.begin &&
           a.end == b.end;
}

using Entry = RepeatedStacks::Partition::Entry;

// The first of the entries pushed at seq or later (a body's, from its first seq on).
std::size_t firstFrom(const std::vector<Entry>& entries, uint64_t seq) {
    return static_cast<std::size_t>(
        std::lower_bound(entries.begin(), entries.end(), seq,
                         [](const Entry& entry, uint64_t at) { return entry.seq < at; }) -
        entries.begin());
}

// Matching elements of a live entry.
uint64_t entryCount(const Entry& entry, const Query& query) {
    if (entry.element)
        return !query.modelGiven || entry.model == query.modelId ? 1 : 0;
    return entry.run ? itemCount(*entry.run, query) : 0;
}

// Puts items in place of entry index, each merged into the one before it where they are
// copies of the same run.
void replaceEntry(std::vector<Entry>& entries, std::size_t index, const std::vector<Item>& items,
                  std::size_t& dead) {
    const uint64_t seq = entries[index].seq;
    std::vector<Entry> placed;
    placed.reserve(items.size());
    for (const Item& item : items) {
        Entry* before = !placed.empty()                        ? &placed.back()
                        : index > 0 && entries[index - 1].live ? &entries[index - 1]
                                                               : nullptr;
        if (before && before->run && sameRun(*before->run, item)) {
            before->run->copies = sum(before->run->copies, item.copies);
            continue;
        }
        placed.push_back(Entry::of(item, seq));
    }
    if (placed.empty()) {
        entries[index].kill();
        ++dead;
        return;
    }
    entries[index] = std::move(placed.front());
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                   std::make_move_iterator(placed.begin() + 1),
                   std::make_move_iterator(placed.end()));
}

void appendElements(const Item& item, std::vector<void*>& out, std::size_t limit) {
    if (item.element) {
        if (out.size() < limit)
            out.push_back(item.element.get());
        return;
    }
    for (uint64_t copy = 0; copy < item.copies && out.size() < limit; ++copy) {
        for (uint32_t i = item.begin; i < item.end; ++i)
            appendElements(item.pattern->items[i], out, limit);
    }
}

} // namespace

std::size_t
RepeatedStacks::KeyHash::operator()(const std::pair<const void*, const void*>& key) const {
    const auto a = reinterpret_cast<std::uintptr_t>(key.first);
    const auto b = reinterpret_cast<std::uintptr_t>(key.second);
    return std::hash<std::uintptr_t>()(a * 0x9e3779b97f4a7c15ull ^ b);
}

RepeatedStacks::RepeatedStacks() = default;
RepeatedStacks::~RepeatedStacks() {
    clear();
}

RepeatedStacks::Partition& RepeatedStacks::partition(const Key& key) {
    if (last_ && key == lastKey_)
        return *last_;
    std::unique_ptr<Partition>& slot = partitions_[key];
    if (!slot)
        slot = std::make_unique<Partition>();
    last_ = slot.get();
    lastKey_ = key;
    return *last_;
}

void RepeatedStacks::touch(Partition& p) {
    if (frames_.empty() || p.touchedBy == frames_.back().id)
        return;
    p.touchedBy = frames_.back().id;
    frames_.back().touched.push_back(&p);
}

void RepeatedStacks::recordTaken(Partition& p, const Query& query, uint64_t seq, uint64_t count) {
    if (frames_.empty() || seq >= frames_.back().firstSeq)
        return;
    touch(p);
    std::vector<Taken>& list = frames_.back().taken;
    if (!list.empty()) {
        Taken& last = list.back();
        if (last.partition == &p && last.seq == seq && last.query.modelGiven == query.modelGiven &&
            last.query.modelId == query.modelId) {
            last.count = sum(last.count, count);
            return;
        }
    }
    list.push_back({&p, query, seq, count});
}

void RepeatedStacks::push(const Key& key, void* element, uint32_t model) {
    Partition& p = last_ && key == lastKey_ ? *last_ : partition(key);
    p.entries.emplace_back(element, model, nextSeq_++);
    p.total = sum(p.total, 1);
    if (p.perModelKept)
        ++p.perModel[model];
    if (!frames_.empty())
        touch(p);
}

void* RepeatedStacks::take(const Key& key, const Query& query) {
    Partition* stack = last_ && key == lastKey_ ? last_ : nullptr;
    if (!stack) {
        auto found = partitions_.find(key);
        if (found == partitions_.end())
            return nullptr;
        stack = found->second.get();
        last_ = stack;
        lastKey_ = key;
    }
    Partition& p = *stack;
    // The common case: the newest element is the one asked for.
    if (!p.entries.empty()) {
        Entry& top = p.entries.back();
        if (top.element && (!query.modelGiven || top.model == query.modelId)) {
            void* taken = top.element.handOver();
            const uint64_t seq = top.seq;
            const uint32_t model = top.model;
            p.entries.pop_back();
            p.total = difference(p.total, 1);
            if (p.perModelKept) {
                uint64_t& count = p.perModel[model];
                count = difference(count, 1);
            }
            if (!frames_.empty())
                recordTaken(p, query, seq, 1);
            return taken;
        }
    }
    if (p.total == 0)
        return nullptr;
    // Past the common case, what goes is let go of through letGo.
    const LetGoScope scope(letGo_);
    std::vector<Entry>& entries = p.entries;
    auto trim = [&p, &entries] {
        while (!entries.empty() && !entries.back().live) {
            entries.pop_back();
            --p.dead;
        }
    };
    trim();
    if (entries.empty()) {
        p.total = 0; // only an endless count can outlive its entries
        return nullptr;
    }

    std::size_t index = entries.size() - 1;
    const Entry& top = entries[index];
    const bool topMatches = entryCount(top, query) > 0;
    if (!topMatches) {
        if (!p.perModelKept) {
            p.perModel.clear();
            for (const Entry& entry : entries) {
                if (!entry.live)
                    continue;
                uint64_t total = 0;
                std::map<uint32_t, uint64_t> models;
                addCounts(entry.item(), 1, total, models);
                for (const auto& model : models) {
                    uint64_t& count = p.perModel[model.first];
                    count = sum(count, model.second);
                }
            }
            p.perModelKept = true;
        }
        auto count = p.perModel.find(query.modelId);
        if (count == p.perModel.end() || count->second == 0)
            return nullptr;
        do {
            assert(index > 0 && "the counts say a match is open");
            --index;
        } while (!entries[index].live || entryCount(entries[index], query) == 0);
    }

    const uint64_t seq = entries[index].seq;
    void* taken;
    uint32_t takenModel = entries[index].model;
    if (entries[index].element) {
        taken = entries[index].element.handOver();
        if (index + 1 == entries.size()) {
            entries.pop_back();
            trim();
        } else {
            entries[index].kill();
            ++p.dead;
        }
    } else {
        std::vector<Item> rest;
        const Item run = *entries[index].run;
        taken = takeOne(run, query, rest, takenModel);
        replaceEntry(entries, index, rest, p.dead);
        trim();
    }
    p.total = difference(p.total, 1);
    if (p.perModelKept) {
        uint64_t& count = p.perModel[takenModel];
        count = difference(count, 1);
    }
    if (p.dead > 32 && p.dead * 2 > entries.size()) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& entry) { return !entry.live; }),
                      entries.end());
        p.dead = 0;
    }
    recordTaken(p, query, seq, 1);
    return taken;
}

void RepeatedStacks::loopStarted() {
    frames_.push_back({nextSeq_, nextFrameId_++, {}, {}});
}

uint64_t RepeatedStacks::takeNewest(Partition& p, std::size_t limit, const Query& query,
                                    uint64_t count, Work* work) {
    uint64_t taken = 0;
    // Entries are often runs of the same patterns: one filter for all.
    Filter filter(query);
    uint64_t filtered = 0;
    for (std::size_t i = limit; i-- > 0 && taken < count;) {
        if (work) {
            ++work->visits;
            if (work->exceeded())
                break;
        }
        if (!p.entries[i].live)
            continue;
        const uint64_t held = entryCount(p.entries[i], query);
        if (held == 0)
            continue;
        const Item item = p.entries[i].item();
        const uint64_t now = std::min(held, count - taken);
        std::vector<Item> rest;
        appendStripped(rest, item, filter, now);
        // What is left of the entry is made item by item, and the entries after it move.
        if (work) {
            work->visits += rest.size() + (rest.size() > 1 ? p.entries.size() - i : 0);
            work->filtered += filter.work - filtered;
            filtered = filter.work;
        }
        const uint64_t seq = p.entries[i].seq;
        replaceEntry(p.entries, i, rest, p.dead);
        taken += now;
        recordTaken(p, query, seq, now);
    }
    p.total = difference(p.total, taken);
    p.perModelKept = false;
    return taken;
}

RepeatedStacks::Repetition RepeatedStacks::repeat(Partition& p, const Frame& frame,
                                                  uint64_t iterations) {
    auto bodyStart = [&p, &frame] { return firstFrom(p.entries, frame.firstSeq); };
    std::vector<Taken> takes;
    for (const Taken& taken : frame.taken) {
        if (taken.partition == &p)
            takes.push_back(taken);
    }
    std::size_t start = bodyStart();
    std::vector<Item> body;
    for (std::size_t i = start; i < p.entries.size(); ++i) {
        if (p.entries[i].live)
            body.push_back(p.entries[i].item());
    }
    const uint64_t later = iterations - 1;
    // The copies the later iterations leave of the body, put before the body itself.
    auto placeCopies = [&p, &bodyStart](std::vector<Item> left, uint64_t copies) {
        std::vector<Item> run;
        appendRepeated(run, std::move(left), copies);
        if (run.empty())
            return;
        const std::size_t at = bodyStart();
        assert(at < p.entries.size() && "copies come from a body that left entries");
        const uint64_t seq = p.entries[at].seq;
        std::vector<Entry> placed;
        uint64_t added = 0;
        std::map<uint32_t, uint64_t> models;
        for (Item& item : run) {
            addCounts(item, 1, added, models);
            placed.push_back(Entry::of(item, seq));
        }
        p.entries.insert(p.entries.begin() + static_cast<std::ptrdiff_t>(at),
                         std::make_move_iterator(placed.begin()),
                         std::make_move_iterator(placed.end()));
        p.total = sum(p.total, added);
        p.perModelKept = false;
    };

    if (takes.empty()) {
        placeCopies(body, later);
        return Repetition::Done;
    }
    bool plain = false;
    bool named = false;
    for (const Taken& taken : takes)
        (taken.query.modelGiven ? named : plain) = true;

    if (!named) {
        uint64_t perIteration = 0;
        for (const Taken& taken : takes)
            perIteration = sum(perIteration, taken.count);
        const Query any;
        uint64_t bodyCount = 0;
        for (const Item& item : body)
            bodyCount = sum(bodyCount, itemCount(item, any));
        if (perIteration <= bodyCount) {
            // Each later iteration takes what it takes from the copy before it.
            std::vector<Item> left;
            Filter filter(any);
            appendStrippedPass(left, nullptr, body.data(), 0, static_cast<uint32_t>(body.size()),
                               filter, perIteration);
            placeCopies(std::move(left), later);
            return Repetition::Done;
        }
        // Each takes the whole copy before it and the rest from older elements.
        const uint64_t wanted = product(later, perIteration - bodyCount);
        return takeNewest(p, start, any, wanted) == wanted ? Repetition::Done : Repetition::Short;
    }

    if (!plain) {
        std::map<uint32_t, uint64_t> perModel;
        for (const Taken& taken : takes) {
            uint64_t& count = perModel[taken.query.modelId];
            count = sum(count, taken.count);
        }
        bool enough = true;
        std::vector<Item> left = body;
        for (const auto& model : perModel) {
            Query query;
            query.modelGiven = true;
            query.modelId = model.first;
            uint64_t inBody = 0;
            for (const Item& item : body)
                inBody = sum(inBody, itemCount(item, query));
            std::vector<Item> stripped;
            Filter filter(query);
            if (model.second <= inBody) {
                appendStrippedPass(stripped, nullptr, left.data(), 0,
                                   static_cast<uint32_t>(left.size()), filter, model.second);
            } else {
                stripped = filter.items(left.data(), left.data() + left.size());
                const uint64_t wanted = product(later, model.second - inBody);
                enough = takeNewest(p, bodyStart(), query, wanted) == wanted && enough;
            }
            left = std::move(stripped);
        }
        placeCopies(std::move(left), later);
        return enough ? Repetition::Done : Repetition::Short;
    }

    // Plain takes and takes naming a model: which element a plain one takes depends on what
    // the ones before took, so the iterations are made one after the other.
    if (product(later, takes.size()) > mixedRepetitionLimit)
        return Repetition::TooLong;
    const PatternPtr pattern = makePattern(body);
    const uint64_t takesMade = later * takes.size();
    Work work;
    work.visitLimit = mixedVisitsPerTake * takesMade + mixedVisitSlack;
    work.filterLimit = mixedFilteredPerTake * takesMade + mixedVisitSlack;
    for (uint64_t i = 0; i < later; ++i) {
        for (const Taken& taken : takes) {
            const uint64_t got = takeNewest(p, p.entries.size(), taken.query, taken.count, &work);
            if (work.exceeded())
                return Repetition::TooLong;
            if (got != taken.count)
                return Repetition::Short;
        }
        if (pattern->items.empty())
            continue;
        std::vector<Item> copy;
        appendRun(copy, pattern, 0, static_cast<uint32_t>(pattern->items.size()), 1);
        for (const Item& item : copy) {
            Entry* last = p.entries.empty() ? nullptr : &p.entries.back();
            if (last && last->live && last->run && sameRun(*last->run, item))
                last->run->copies = sum(last->run->copies, item.copies);
            else
                p.entries.push_back(Entry::of(item, nextSeq_++));
        }
        p.total = sum(p.total, pattern->total);
    }
    return Repetition::Done;
}

RepeatedStacks::Repetition RepeatedStacks::loopEnded(uint64_t iterations) {
    const LetGoScope scope(letGo_);
    if (frames_.empty())
        return Repetition::Done;
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    // A stack touched before and inside a nested body is listed twice; once is enough.
    const uint64_t seen = nextFrameId_++;
    frame.touched.erase(std::remove_if(frame.touched.begin(), frame.touched.end(),
                                       [seen](Partition* p) {
                                           if (p->touchedBy == seen)
                                               return true;
                                           p->touchedBy = seen;
                                           return false;
                                       }),
                        frame.touched.end());
    // What the first iteration took of what was pushed before the enclosing body belongs to
    // that body's takes too, before what the other iterations take.
    for (const Taken& taken : frame.taken)
        recordTaken(*taken.partition, taken.query, taken.seq, taken.count);
    for (Partition* p : frame.touched)
        touch(*p);
    if (iterations <= 1)
        return Repetition::Done;
    Repetition result = Repetition::Done;
    for (Partition* p : frame.touched) {
        const Repetition made = repeat(*p, frame, iterations);
        if (result == Repetition::Done)
            result = made;
    }
    return result;
}

bool RepeatedStacks::trim(const Key& key, std::size_t keep) {
    const LetGoScope scope(letGo_);
    auto found = partitions_.find(key);
    if (found == partitions_.end())
        return false;
    Partition& p = *found->second;
    std::vector<Entry>& entries = p.entries;
    // Twice the entries kept before any go: the erase moves the rest.
    if (entries.size() <= 2 * keep)
        return false;
    std::size_t count = entries.size() - keep;
    // What an open body may still repeat stays: its entries, and those after it.
    if (!frames_.empty())
        count = std::min(count, firstFrom(entries, frames_.front().firstSeq));
    if (count == 0)
        return false;
    const Query any;
    uint64_t dropped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (entries[i].live)
            dropped = sum(dropped, entryCount(entries[i], any));
        else
            --p.dead;
    }
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count));
    p.total = difference(p.total, dropped);
    p.perModelKept = false;
    return true;
}

std::vector<void*> RepeatedStacks::list(const Key& key, std::size_t limit) const {
    std::vector<void*> out;
    auto found = partitions_.find(key);
    if (found == partitions_.end())
        return out;
    for (const Partition::Entry& entry : found->second->entries) {
        if (entry.live)
            appendElements(entry.item(), out, limit);
    }
    return out;
}

void RepeatedStacks::clear() {
    partitions_.clear();
    for (TDFObject* element : letGo_)
        ObjectHolds::release(element);
    letGo_.clear();
    last_ = nullptr;
    lastKey_ = Key();
    frames_.clear();
    nextSeq_ = 0;
}
