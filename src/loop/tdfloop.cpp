// The trace adapter of the loop detection: equality of trace objects and their keys, input
// loops, writing.
//
// Equality looks at the kind and the identities of the records an object points to before it
// copies or compares any text, and stops at the first difference. Texts are compared as they
// are, whatever their characters. The key of an object mixes the same identities and the
// texts of notes, actions and synchronisations, so that the search settles nearly every
// comparison on keys; links are left out of the key (two objects that differ only in their
// link are rare) and are compared by the equality itself.
//
// A message that created its target lifeline never equals another: that lifeline writes it
// before its own statement, so a loop that counted it among its iterations would write it
// twice. Nor does a message or return that carries a glyph: it writes its glyph before its own
// statement, and the glyph object comes after it in the trace, so a loop whose newest copy ended
// with it would give the glyph to every iteration.
#include "tdfloop.h"

#include "console.h"
#include "progress.h"
#include "tdfloader.h"
#include "tdfobject.h"
#include "tdftext.h"
#include "tdfwrt.h"
#include "traceoutput.h"

#include <QHash>

#include <cassert>
#include <cstddef>
#include <vector>

namespace {

// The object as the class its kind names: the callers have checked the kind, so this needs
// none of the virtual casts, which the comparisons would otherwise call on every pair.
template <typename T>
const T* as(const TDFObject* object) {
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
    case TDF_MESSAGE:
        return as<TDFMessage>(a)->model == as<TDFMessage>(b)->model;
    case TDF_NOTE:
    case TDF_SYNCHRONISATION:
    case TDF_ACTION:
        return as<TDFTextObject>(a)->dbText == as<TDFTextObject>(b)->dbText;
    default:
        // Their effective values are their own.
        return true;
    }
}

bool createdItsTarget(const TDFMessage* message) {
    return message->target && message->target->creationMessage == message;
}

bool sameInstanceLists(const TDFSynchronisation* a, const TDFSynchronisation* b) {
    const std::size_t countA = a->instances ? a->instances->size() : 0;
    const std::size_t countB = b->instances ? b->instances->size() : 0;
    if (countA != countB)
        return false;
    return countA == 0 || *a->instances == *b->instances;
}

// The identities that the kind compares: the records pointed to, counts and lists. False for
// the kinds that never compare equal.
bool sameIdentities(const TDFObject* a, const TDFObject* b) {
    switch (a->kind) {
    case TDF_MESSAGE: {
        const TDFMessage* ma = as<TDFMessage>(a);
        const TDFMessage* mb = as<TDFMessage>(b);
        return ma->model == mb->model && ma->source == mb->source && ma->target == mb->target &&
               !createdItsTarget(ma) && !createdItsTarget(mb);
    }
    case TDF_MESSAGE_CALL:
    case TDF_MESSAGE_RETURN:
    case TDF_NOTE:
        return true; // decided by their messages or texts
    case TDF_SYNCHRONISATION:
        return sameInstanceLists(as<TDFSynchronisation>(a), as<TDFSynchronisation>(b));
    case TDF_ACTION:
        return as<TDFAction>(a)->instance == as<TDFAction>(b)->instance;
    case TDF_LOOP_START:
        return as<TDFLoopStart>(a)->instance == as<TDFLoopStart>(b)->instance &&
               as<TDFLoopStart>(a)->iterations == as<TDFLoopStart>(b)->iterations;
    case TDF_LOOP_END:
        return as<TDFLoopEnd>(a)->instance == as<TDFLoopEnd>(b)->instance;
    default:
        return false; // lifelines, deletions, glyphs, threads, triggers, markers
    }
}

// What the kind compares after the identities: messages of calls and returns, texts.
bool sameContents(const TDFObject* a, const TDFObject* b) {
    switch (a->kind) {
    case TDF_MESSAGE_CALL:
        return TDFLoopDetection::objectsEqual(as<TDFMessageCall>(a)->message,
                                              as<TDFMessageCall>(b)->message);
    case TDF_MESSAGE_RETURN:
        return TDFLoopDetection::objectsEqual(as<TDFMessageReturn>(a)->message,
                                              as<TDFMessageReturn>(b)->message);
    case TDF_NOTE:
        return as<TDFNote>(a)->fullText() == as<TDFNote>(b)->fullText();
    case TDF_SYNCHRONISATION:
    case TDF_ACTION:
        return a->effectiveText() == b->effectiveText();
    default:
        return true;
    }
}

// The lifeline an object is drawn on, for the loop it begins.
TDFInstance* instanceOfObject(TDFObject* object) {
    switch (object->kind) {
    case TDF_MESSAGE:
        return object->toMessage()->source;
    case TDF_NOTE: {
        TDFObject* attachedTo = object->toNote()->attachedTo;
        return attachedTo ? attachedTo->toInstance() : nullptr;
    }
    case TDF_SYNCHRONISATION: {
        const auto& instances = object->toSynchronisation()->instances;
        return instances && !instances->empty() ? instances->front() : nullptr;
    }
    case TDF_ACTION:
        return object->toAction()->instance;
    default:
        return nullptr;
    }
}



std::uint32_t mixPointer(std::uint32_t hash, const void* pointer) {
    const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    return hashCombine(hashCombine(hash, static_cast<std::uint32_t>(value >> 32)),
                       static_cast<std::uint32_t>(value));
}

// Texts compare equal as QString does: a null text equals an empty one, and so do their
// hashes.
std::uint32_t mixText(std::uint32_t hash, const QString& text) {
    return hashCombine(hash, static_cast<std::uint32_t>(qHash(text)));
}

// A hash of what objectsEqual compares, links and styles aside; 0 for an object that equals no
// other.
std::uint32_t objectHash(const TDFObject* object) {
    if (!object || object->glyph())
        return 0;
    // Styles are left out too: equal objects nearly always share theirs, and finding the
    // effective one costs more than the comparison with the class's representative.
    std::uint32_t key = hashCombine(0x9e3779b9u, static_cast<std::uint32_t>(object->kind));
    switch (object->kind) {
    case TDF_MESSAGE: {
        const TDFMessage* message = as<TDFMessage>(object);
        if (createdItsTarget(message))
            return 0;
        key = mixPointer(key, message->model);
        key = mixPointer(key, message->source);
        key = mixPointer(key, message->target);
        break;
    }
    case TDF_MESSAGE_CALL:
        if (const std::uint32_t message = objectHash(as<TDFMessageCall>(object)->message))
            key = hashCombine(key, message);
        else
            return 0;
        break;
    case TDF_MESSAGE_RETURN:
        if (const std::uint32_t message = objectHash(as<TDFMessageReturn>(object)->message))
            key = hashCombine(key, message);
        else
            return 0;
        break;
    case TDF_NOTE:
        key = mixText(key, as<TDFNote>(object)->fullText());
        break;
    case TDF_SYNCHRONISATION: {
        const TDFSynchronisation* synchronisation = as<TDFSynchronisation>(object);
        if (synchronisation->instances) {
            for (const TDFInstance* instance : *synchronisation->instances)
                key = mixPointer(key, instance);
        }
        key = mixText(key, object->effectiveText());
        break;
    }
    case TDF_ACTION:
        key = mixPointer(key, as<TDFAction>(object)->instance);
        key = mixText(key, object->effectiveText());
        break;
    case TDF_LOOP_START:
        key = mixPointer(key, as<TDFLoopStart>(object)->instance);
        key = hashCombine(key, as<TDFLoopStart>(object)->iterations);
        break;
    case TDF_LOOP_END:
        key = mixPointer(key, as<TDFLoopEnd>(object)->instance);
        break;
    default:
        return 0;  // lifelines, deletions, glyphs, threads, triggers, markers
    }
    if (const TDFNote* note = object->note())
        key = hashCombine(key, objectHash(note));
    return key | 1u;
}

}  // namespace

// The equality classes of the objects met: class numbers are even, given in order of first
// appearance, each with the first object of the class as its representative; objects that
// equal none get odd numbers of their own. A class is found by the object's hash and then one
// comparison with the representatives of that hash, so every object is compared once here and
// never again: the search compares numbers.
class ObjectClasses {
public:
    ObjectClasses() : slots_(1024) {}

    std::uint32_t classOf(const TDFObject* object) {
        const std::uint32_t hash = objectHash(object);
        if (hash == 0)
            return nextUnique();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = home(hash, mask);; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.representative) {
                const std::uint32_t id = nextClass();
                slot = {hash, id, object};
                if (++used_ * 2 > slots_.size())
                    grow();
                return id;
            }
            if (slot.hash == hash && TDFLoopDetection::objectsEqual(slot.representative, object))
                return slot.id;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t id = 0;
        const TDFObject* representative = nullptr;
    };

    std::uint32_t nextClass() { return nextClass_ += 2; }
    // Odd numbers; they would only repeat after two thousand million objects that equal none,
    // and even then an odd key never makes two objects equal (payloadsEqual).
    static std::uint32_t nextUnique() {
        static std::uint32_t next = 1;
        next += 2;
        return next;
    }

    // The hashes are odd: their low bit says nothing.
    static std::size_t home(std::uint32_t hash, std::size_t mask) { return (hash >> 1) & mask; }

    void grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.representative)
                continue;
            std::size_t i = home(slot.hash, mask);
            while (slots_[i].representative)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::uint32_t nextClass_ = 0;
};

namespace {

struct WriteFrame {
    const Loop* loop;
    int next;
};

// Writes one loop with everything nested in it.
void writeLoop(const Loop* loop, TDFWriter& writer, std::vector<WriteFrame>& open) {
    TraceOutput& out = writer.stream();
    auto begin = [&](const Loop* started) {
        writer.selectInstance(TDFLoopDetection::instanceOf(started));
        out << "LS ";
        out.writeUnsigned(started->iterations);
        out << "\n";
        open.push_back({started, 0});
    };
    open.clear();
    begin(loop);
    while (!open.empty()) {
        WriteFrame& frame = open.back();
        if (frame.next == frame.loop->length()) {
            out << "LE\n";
            open.pop_back();
            continue;
        }
        const LoopItem item = frame.loop->body(frame.next++);
        if (item.isLoop())
            begin(item.loop());
        else
            static_cast<TDFObject*>(item.payload())->write(writer);
    }
}

}  // namespace

bool TDFLoopDetection::objectsEqual(const TDFObject* a, const TDFObject* b) {
    if (!a || !b || a->kind != b->kind)
        return false;
    if (a->glyph() || b->glyph())
        return false;
    // The identities first: they are plain pointer comparisons and settle most pairs.
    if (!sameIdentities(a, b))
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

TDFLoopDetection::TDFLoopDetection(int maxPatternLength)
    : LoopDetection(maxPatternLength), classes_(new ObjectClasses), ownsClasses_(true) {}

TDFLoopDetection::TDFLoopDetection(int maxPatternLength, ObjectClasses* classes)
    : LoopDetection(maxPatternLength), classes_(classes), ownsClasses_(false) {}

TDFLoopDetection::~TDFLoopDetection() {
    // Unchain the open detections one by one, so that a deep chain does not destroy itself
    // recursively.
    TDFLoopDetection* inner = nested_;
    nested_ = nullptr;
    while (inner) {
        TDFLoopDetection* next = inner->nested_;
        inner->nested_ = nullptr;
        delete inner;
        inner = next;
    }
    if (ownsClasses_)
        delete classes_;
}

bool TDFLoopDetection::canStartLoop(LoopItem first) {
    return first.isLoop() || static_cast<const TDFObject*>(first.payload())->kind !=
                                 TDF_MESSAGE_RETURN;
}

std::uint32_t TDFLoopDetection::payloadKey(const void* payload) {
    return classes_->classOf(static_cast<const TDFObject*>(payload));
}

bool TDFLoopDetection::payloadsEqual(const void*, const void*, std::uint32_t key) {
    return (key & 1u) == 0;
}

void TDFLoopDetection::add(TDFObject* object) {
    assert(object && "the trace holds no null objects");
    TDFLoopDetection* level = innermost_;
    if (object->kind == TDF_LOOP_END && level != this) {
        closeInnermost();
        return;
    }
    if (object->kind == TDF_LOOP_START) {
        TDFLoopDetection* inner = new TDFLoopDetection(maxPatternLength(), classes_);
        inner->parent_ = level;
        level->nested_ = inner;
        level->nestedIterations_ = object->toLoopStart()->iterations;
        innermost_ = inner;
        return;
    }
    level->append(object);
}

void TDFLoopDetection::closeInnermost() {
    TDFLoopDetection* inner = innermost_;
    TDFLoopDetection* outer = inner->parent_;
    assert(outer && "an input loop is open");
    Loop* loop = inner->releaseAsLoop(outer->nestedIterations_);
    outer->nested_ = nullptr;
    outer->nestedIterations_ = 0;
    delete inner;
    innermost_ = outer;
    outer->appendItem(LoopItem::loop(loop), loop->key(), true);
}

void TDFLoopDetection::closeOpenLoops() {
    while (innermost_ != this)
        closeInnermost();
}

void TDFLoopDetection::run(const TDFLoader& reader, bool progress) {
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

TDFInstance* TDFLoopDetection::instanceOf(const Loop* loop) {
    return static_cast<TDFInstance*>(loop->annotation);
}

void TDFLoopDetection::assignInstances() {
    for (std::size_t i = 0; i < size(); ++i) {
        if (item(i).isLoop())
            assignInstance(item(i).loop());
    }
}

void TDFLoopDetection::assignInstance(Loop* loop) {
    const Loop* bottom = loop;
    while (bottom->length() > 0 && bottom->body(0).isLoop())
        bottom = bottom->body(0).loop();
    TDFInstance* instance =
        bottom->length() > 0 ? instanceOfObject(static_cast<TDFObject*>(bottom->body(0).payload()))
                             : nullptr;
    for (Loop* chained = loop;;) {
        chained->annotation = instance;
        if (chained->length() == 0 || !chained->body(0).isLoop())
            break;
        chained = chained->body(0).loop();
    }
}

void TDFLoopDetection::write(TDFWriter& writer, bool progress) {
    assignInstances();
    ProgressBar bar(consoleOut(), static_cast<std::uint64_t>(size()));
    writer.stream() << "NT\n";
    std::vector<WriteFrame> open;
    for (std::size_t i = 0; i < size(); ++i) {
        if (progress)
            bar.update(i + 1);
        const LoopItem current = item(i);
        if (current.isLoop())
            writeLoop(current.loop(), writer, open);
        else
            static_cast<TDFObject*>(current.payload())->write(writer);
    }
}
