// The trace adapter of the loop detection: equality of trace objects and their keys, input
// loops, writing.
//
// Equality looks at the kind and the identities of the records an object points to before it
// copies or compares any text, and stops at the first difference. Texts are compared as they
// are, whatever their characters. The key of an object is a hash of what the equality compares,
// so that the search settles nearly every comparison on keys and asks the equality only where
// keys agree. (Numbering the equality classes instead would make keys exact, but costs a table
// entry per class, and in traces that seldom repeat nearly every object is a class.)
//
// A message that created its target lifeline never equals another: that lifeline writes it
// before its own statement, so a loop that counted it among its iterations would write it
// twice. Nor does a message or return that carries a glyph: it writes its glyph before its own
// statement, and the glyph object comes after it in the trace, so a loop whose newest copy ended
// with it would give the glyph to every iteration. Nor do asynchronous calls and the messages
// that complete them: the completion names the call's number, and a loop keeps one number for
// all its iterations.
#include "tracefold.h"

#include "console.h"
#include "looptimes.h"
#include "objects.h"
#include "progress.h"
#include "reader.h"
#include "textobjects.h"

#include <QHash>

#include <cassert>
#include <cstddef>
#include <vector>

namespace {

// The object as the class its kind names: the callers have checked the kind, so this needs
// none of the virtual casts, which the comparisons would otherwise call on every pair.
template <typename T> const T* as(const TDFObject* object) {
    return static_cast<const T*>(object);
}

// Links count as the same when both are unset, or both set to the same text.
bool sameLink(const TDFObject* a, const TDFObject* b) {
    const QString linkA = a->effectiveLink();
    const QString linkB = b->effectiveLink();
    if (linkA.isNull() != linkB.isNull())
        return false;
    return linkA == linkB;
}

// Both objects point to the same definition (or to none), from which they inherit style and
// link alike.
bool sameDefinition(const TDFObject* a, const TDFObject* b) {
    switch (a->kind) {
    case ObjectKind::Message:
        return as<TDFMessage>(a)->model == as<TDFMessage>(b)->model;
    case ObjectKind::Note:
    case ObjectKind::Synchronisation:
    case ObjectKind::Action:
        return as<TDFTextObject>(a)->dbText == as<TDFTextObject>(b)->dbText;
    default:
        // Their effective values are their own.
        return true;
    }
}

bool createdItsTarget(const TDFMessage* message) {
    return message->createdTarget;
}

bool sameInstanceLists(const TDFSynchronisation* a, const TDFSynchronisation* b) {
    const std::size_t countA = a->instances ? a->instances->size() : 0;
    const std::size_t countB = b->instances ? b->instances->size() : 0;
    if (countA != countB)
        return false;
    return countA == 0 || *a->instances == *b->instances;
}

// Two notes decorate the same kind of object, and the same lifeline when on one. A note on a
// lifeline is written with that lifeline's number and one on a message by the message itself,
// so a loop keeping either of two such notes would move the other to its lifeline, or write it
// twice.
bool sameAttachment(const TDFNote* a, const TDFNote* b) {
    const TDFObject* onA = a->attachedTo;
    const TDFObject* onB = b->attachedTo;
    if (!onA || !onB)
        return !onA && !onB;
    const ObjectKind kind = a->attachedKind();
    return kind == b->attachedKind() && (kind != ObjectKind::Instance || onA == onB);
}

// The identities that the kind compares: the records pointed to, counts and lists. False for
// the kinds that never compare equal.
bool sameIdentities(const TDFObject* a, const TDFObject* b) {
    switch (a->kind) {
    case ObjectKind::Message: {
        const TDFMessage* ma = as<TDFMessage>(a);
        const TDFMessage* mb = as<TDFMessage>(b);
        // A message that completes a call names that call's number, which a loop would repeat.
        // The thread too: returns find their messages by it.
        return ma->model == mb->model && ma->source == mb->source && ma->target == mb->target &&
               ma->thread == mb->thread && !createdItsTarget(ma) && !createdItsTarget(mb) &&
               !ma->call() && !mb->call();
    }
    case ObjectKind::MessageCall:
        // A call is completed later by a message statement naming its number; a loop around
        // calls would keep one number for all its iterations, and the completions could not
        // find theirs again when the output is read back.
        return false;
    case ObjectKind::MessageReturn:
        // Otherwise decided by their messages. The later iterations of a loop search again as
        // its body's return did, which must be how each of them searched.
        return as<TDFMessageReturn>(a)->namesModel == as<TDFMessageReturn>(b)->namesModel &&
               as<TDFMessageReturn>(a)->sourceHidden == as<TDFMessageReturn>(b)->sourceHidden;
    case ObjectKind::Note:
        return sameAttachment(as<TDFNote>(a), as<TDFNote>(b));
    case ObjectKind::Synchronisation:
        return sameInstanceLists(as<TDFSynchronisation>(a), as<TDFSynchronisation>(b));
    case ObjectKind::Action:
        return as<TDFAction>(a)->instance == as<TDFAction>(b)->instance;
    case ObjectKind::LoopStart:
        return as<TDFLoopStart>(a)->instance == as<TDFLoopStart>(b)->instance &&
               as<TDFLoopStart>(a)->iterations == as<TDFLoopStart>(b)->iterations;
    case ObjectKind::LoopEnd:
        return as<TDFLoopEnd>(a)->instance == as<TDFLoopEnd>(b)->instance;
    default:
        return false; // lifelines, deletions, glyphs, threads, triggers, markers
    }
}

// What the kind compares after the identities: messages of returns, texts.
bool sameContents(const TDFObject* a, const TDFObject* b) {
    switch (a->kind) {
    case ObjectKind::MessageReturn:
        return TraceFold::objectsEqual(as<TDFMessageReturn>(a)->message,
                                       as<TDFMessageReturn>(b)->message);
    case ObjectKind::Note:
        return as<TDFNote>(a)->fullText() == as<TDFNote>(b)->fullText();
    case ObjectKind::Synchronisation:
    case ObjectKind::Action:
        return a->effectiveText() == b->effectiveText();
    default:
        return true;
    }
}

// An accumulating hash of what equality compares: one multiply per value, mixed once at the
// end. It only has to spread classes apart; equality itself is decided by comparison.
class ObjectHash {
public:
    explicit ObjectHash(std::uint64_t kind) : state_((kind + 1) * multiplier) {}
    void add(std::uint64_t value) { state_ = (state_ ^ value) * multiplier; }
    void add(const void* pointer) {
        add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer)));
    }
    // Texts hash as QString compares them: a null text like an empty one.
    void add(const QString& text) { add(static_cast<std::uint64_t>(qHash(text))); }
    // Never 0, which stands for objects equal to none.
    std::uint32_t value() const {
        std::uint64_t x = state_ ^ (state_ >> 29);
        x *= 0xbf58476d1ce4e5b9ull;
        return static_cast<std::uint32_t>(x ^ (x >> 32)) | 1u;
    }

private:
    static constexpr std::uint64_t multiplier = 0x9e3779b97f4a7c15ull;
    std::uint64_t state_;
};

// A hash of what objectsEqual compares; 0 for an object that equals no other.
std::uint32_t objectHash(const TDFObject* object) {
    if (!object)
        return 0;
    ObjectHash hash(static_cast<std::uint64_t>(object->kind));
    switch (object->kind) {
    case ObjectKind::Message: {
        const TDFMessage* message = as<TDFMessage>(object);
        if (createdItsTarget(message) || message->call())
            return 0;
        hash.add(message->model);
        hash.add(message->source);
        hash.add(message->target);
        hash.add(message->thread);
        break;
    }
    case ObjectKind::MessageReturn: {
        const TDFMessageReturn* messageReturn = as<TDFMessageReturn>(object);
        const std::uint32_t messageHash = objectHash(messageReturn->message);
        if (messageHash == 0)
            return 0;
        hash.add(messageHash);
        hash.add(static_cast<std::uint64_t>(messageReturn->namesModel) << 1 |
                 static_cast<std::uint64_t>(messageReturn->sourceHidden));
        break;
    }
    case ObjectKind::Note:
        hash.add(as<TDFNote>(object)->fullText());
        break;
    case ObjectKind::Synchronisation: {
        const TDFSynchronisation* synchronisation = as<TDFSynchronisation>(object);
        if (synchronisation->instances) {
            for (const TDFInstance* instance : *synchronisation->instances)
                hash.add(instance);
        }
        hash.add(object->effectiveText());
        break;
    }
    case ObjectKind::Action:
        hash.add(as<TDFAction>(object)->instance);
        hash.add(object->effectiveText());
        break;
    case ObjectKind::LoopStart:
        hash.add(as<TDFLoopStart>(object)->instance);
        hash.add(static_cast<std::uint64_t>(as<TDFLoopStart>(object)->iterations));
        break;
    case ObjectKind::LoopEnd:
        hash.add(as<TDFLoopEnd>(object)->instance);
        break;
    default:
        return 0; // lifelines, deletions, glyphs, threads, triggers, markers
    }
    // Asked only now that the kinds that never compare have returned: a lifeline's values may
    // still change (objects.h).
    if (object->glyph())
        return 0;
    // Objects that differ only in their style or link would otherwise pile up under one hash,
    // and finding a class would compare with each of them.
    hash.add(object->effectiveStyle());
    hash.add(object->effectiveLink());
    if (const TDFNote* note = object->note())
        hash.add(static_cast<std::uint64_t>(objectHash(note)));
    return hash.value();
}

} // namespace

bool TraceFold::objectsEqual(const TDFObject* a, const TDFObject* b) {
    if (!a || !b || a->kind != b->kind)
        return false;
    // The identities first: they are plain pointer comparisons and settle most pairs, and
    // they refuse the kinds whose values may still change (objects.h).
    if (!sameIdentities(a, b))
        return false;
    if (a->glyph() || b->glyph())
        return false;
    const TDFNote* noteA = a->note();
    const TDFNote* noteB = b->note();
    if (!noteA != !noteB)
        return false;
    // Without values of their own, two objects of the same definition inherit the same style
    // and link from it.
    const bool inheritAlike = sameDefinition(a, b);
    if ((!inheritAlike || a->style() || b->style()) && a->effectiveStyle() != b->effectiveStyle())
        return false;
    if ((!inheritAlike || !a->link().isNull() || !b->link().isNull()) && !sameLink(a, b))
        return false;
    if (noteA && !objectsEqual(noteA, noteB))
        return false;
    return sameContents(a, b);
}

TraceFold::TraceFold(int maxPatternLength, bool timed) : LoopDetection(maxPatternLength) {
    setTimed(timed);
    // Written back, loops nest no deeper than a trace may.
    setMaxDepth(TraceReader::maxLoopNesting);
    setFinalWindow(finalWindow(maxPatternLength));
}

std::size_t TraceFold::finalWindow(int maxPatternLength) {
    // Folds at the tail reach back 2 * maxPatternLength items at most, and the chains of folds
    // of real traces little more (214 items at 100); the window leaves four times that.
    const std::size_t length =
        maxPatternLength > 0 ? static_cast<std::size_t>(maxPatternLength) : 0;
    return 8 * length + 64;
}

TraceFold::~TraceFold() {
    // Unchain the open detections one by one, so that a deep chain does not destroy itself
    // recursively.
    TraceFold* inner = nested_;
    nested_ = nullptr;
    while (inner) {
        TraceFold* next = inner->nested_;
        inner->nested_ = nullptr;
        delete inner;
        inner = next;
    }
}

bool TraceFold::canStartLoop(LoopItem first) {
    return first.isLoop() ||
           static_cast<const TDFObject*>(first.payload())->kind != ObjectKind::MessageReturn;
}

std::uint32_t ObjectKeys::operator()(const TDFObject* object) {
    if (const std::uint32_t hash = objectHash(object))
        return hash;
    // Objects equal to none get even numbers of their own, apart from the (odd) hashes, so
    // that the search rarely even asks about them.
    return unique_ += 2;
}

std::uint32_t TraceFold::payloadKey(const void* payload) {
    return keyOf_(static_cast<const TDFObject*>(payload));
}

bool TraceFold::payloadsEqual(const void* a, const void* b, std::uint32_t) {
    return objectsEqual(static_cast<const TDFObject*>(a), static_cast<const TDFObject*>(b));
}

std::uint64_t TraceFold::payloadTime(const void* payload) {
    return static_cast<const TDFObject*>(payload)->time;
}

void TraceFold::add(TDFObject* object) {
    add(object, keyOf_(object));
}

void TraceFold::add(TDFObject* object, std::uint32_t key) {
    assert(object && "the trace holds no null objects");
    TraceFold* level = innermost_;
    if (object->kind == ObjectKind::LoopEnd && level != this) {
        closeInnermost(false);
        if (consumed_)
            consumed_->push_back(object);
        return;
    }
    if (object->kind == ObjectKind::LoopStart) {
        TraceFold* inner = new TraceFold(maxPatternLength());
        inner->setTimed(timed(), false);
        // An input loop's body is one item of its level once closed: nothing of it is final
        // before.
        inner->setFinalWindow(0);
        // Its items are written inside this loop start.
        inner->setMaxDepth(level->maxDepth() - 1);
        inner->parent_ = level;
        if (consumed_)
            inner->setConsumed(consumed_);
        level->nested_ = inner;
        // A loop of no iteration holds what was read once, as the reader counts it; folded
        // with copies of its body, it counts as one of them.
        const std::uint32_t iterations = object->toLoopStart()->iterations;
        level->nestedIterations_ = iterations == 0 ? 1 : iterations;
        level->nestedStart_ = object->toLoopStart();
        innermost_ = inner;
        return;
    }
    level->append(object, key);
}

void TraceFold::closeInnermost(bool unclosed) {
    TraceFold* inner = innermost_;
    TraceFold* outer = inner->parent_;
    assert(outer && "an input loop is open");
    Loop* loop = inner->releaseAsLoop(outer->nestedIterations_);
    loop->unclosed = unclosed;
    if (LoopTimes* times = loop->times()) {
        const TDFLoopStart* start = outer->nestedStart_;
        const QByteArray& line = start->times;
        if (unclosed || line.isNull() ||
            !parseLoopTimes(line.constData(), line.constData() + line.size(), *times)) {
            // Its body, read once, stands for every iteration.
            times->first = times->last = start->time;
            if (loop->length() > 0) {
                times->first = firstTime(loop->body(0));
                times->last = lastTime(loop->body(loop->length() - 1));
            }
            times->otherTotal = 0;
            times->iterations = IterationTimes();
            times->iterations.known = false;
        }
    }
    if (consumed_)
        consumed_->push_back(const_cast<TDFLoopStart*>(outer->nestedStart_));
    outer->nested_ = nullptr;
    outer->nestedStart_ = nullptr;
    outer->nestedIterations_ = 0;
    delete inner;
    innermost_ = outer;
    // A loop never closed stands for its body once, unlike a closed one of the same count:
    // nothing folds with it.
    outer->appendItem(LoopItem::loop(loop), loop->key(), !unclosed);
}

void TraceFold::closeOpenLoops() {
    while (innermost_ != this)
        closeInnermost(true);
}

void TraceFold::run(const TraceReader& reader, bool progress) {
    const auto& objects = reader.objects();
    // The top level never holds more items than there are objects.
    reserve(objects.size());
    ProgressBar bar(consoleOut(), objects.size());
    std::uint64_t count = 0;
    for (TDFObject* object : objects) {
        ++count;
        if (progress)
            bar.update(count);
        add(object);
    }
    if (progress)
        consoleOut() << "\n";
    closeOpenLoops();
    computeStatistics();
}
