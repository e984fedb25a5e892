// The trace adapter of the loop detection: equality of trace objects, input loops, writing.
//
// Equality is the hot path of the search: it looks at the kind and the identities of the
// records an object points to before it copies or compares any text, and stops at the first
// difference. Texts are compared as they are, whatever their characters.
//
// A message that created its target lifeline never equals another: that lifeline writes it
// before its own statement, so a loop that counted it among its iterations would write it
// twice. Nor does a message or return that carries a glyph: it writes its glyph before its own
// statement, and the glyph object comes after it in the trace, so a loop whose newest copy ended
// with it would give the glyph to every iteration.
//
// Everything that follows loop nesting (equality, statistics, printing, instance assignment,
// writing, closing and destroying open input loops) is a walk with an explicit stack or along
// a chain of pointers, never recursion: a trace can nest its own loops a million deep.
#include "tdfloop.h"

#include "console.h"
#include "progress.h"
#include "tdfloader.h"
#include "tdfobject.h"
#include "tdftext.h"
#include "tdfwrt.h"
#include "traceoutput.h"

#include <cassert>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A stack that needs no allocation for the shallow nesting of ordinary traces; deeper levels
// spill into a vector.
template <typename T> class WalkStack {
public:
    void push(const T& value) {
        if (size_ < inlineCapacity)
            inline_[size_] = value;
        else
            spill_.push_back(value);
        ++size_;
    }

    T pop() {
        assert(size_ > 0 && "pop on an empty walk stack");
        --size_;
        if (size_ < inlineCapacity)
            return inline_[size_];
        T value = spill_.back();
        spill_.pop_back();
        return value;
    }

    bool empty() const { return size_ == 0; }

private:
    static constexpr std::size_t inlineCapacity = 16;
    T inline_[inlineCapacity] = {};
    std::vector<T> spill_;
    std::size_t size_ = 0;
};

bool isLoop(const LoopItem* item) {
    return item->itemType() == LOOP_ITEM_LOOP;
}

// Two item lists are equal when they end together and every pair is equal, loops by their
// iteration counts, lengths and bodies at every depth.
bool listsEqual(const LoopItem* a, const LoopItem* b) {
    WalkStack<std::pair<const LoopItem*, const LoopItem*>> resume;
    for (;;) {
        if (!a || !b) {
            if (a || b)
                return false;
            if (resume.empty())
                return true;
            std::tie(a, b) = resume.pop();
            continue;
        }
        if (!isLoop(a)) {
            if (!a->equals(b))
                return false;
            a = a->next;
            b = b->next;
            continue;
        }
        if (!isLoop(b))
            return false;
        const Loop* la = static_cast<const Loop*>(a);
        const Loop* lb = static_cast<const Loop*>(b);
        if (la->iterations != lb->iterations || la->length != lb->length)
            return false;
        resume.push({a->next, b->next});
        a = la->body;
        b = lb->body;
    }
}

LoopStatistics ownStatistics(const Loop* loop) {
    LoopStatistics own;
    own.loopCount = 1;
    own.maxIterations = own.minIterations = loop->iterations;
    own.maxLoopLength = own.minLoopLength = loop->length;
    return own;
}

// Links count as the same when both are unset, or both set to the same text.
bool sameLink(const TDFObject* a, const TDFObject* b) {
    const QString linkA = a->effectiveLink();
    const QString linkB = b->effectiveLink();
    if (linkA.isNull() != linkB.isNull())
        return false;
    return linkA == linkB;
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
        const TDFMessage* ma = a->toMessage();
        const TDFMessage* mb = b->toMessage();
        return ma->model == mb->model && ma->source == mb->source && ma->target == mb->target &&
               !createdItsTarget(ma) && !createdItsTarget(mb);
    }
    case TDF_MESSAGE_CALL:
    case TDF_MESSAGE_RETURN:
    case TDF_NOTE:
        return true; // decided by their messages or texts
    case TDF_SYNCHRONISATION:
        return sameInstanceLists(a->toSynchronisation(), b->toSynchronisation());
    case TDF_ACTION:
        return a->toAction()->instance == b->toAction()->instance;
    case TDF_LOOP_START:
        return a->toLoopStart()->instance == b->toLoopStart()->instance &&
               a->toLoopStart()->iterations == b->toLoopStart()->iterations;
    case TDF_LOOP_END:
        return a->toLoopEnd()->instance == b->toLoopEnd()->instance;
    default:
        return false; // lifelines, deletions, glyphs, threads, triggers, markers
    }
}

// What the kind compares after the identities: messages of calls and returns, texts.
bool sameContents(const TDFObject* a, const TDFObject* b) {
    switch (a->kind) {
    case TDF_MESSAGE_CALL:
        return TDFLoopDetection::objectsEqual(a->toMessageCall()->message,
                                              b->toMessageCall()->message);
    case TDF_MESSAGE_RETURN:
        return TDFLoopDetection::objectsEqual(a->toMessageReturn()->message,
                                              b->toMessageReturn()->message);
    case TDF_NOTE:
        return a->toNote()->fullText() == b->toNote()->fullText();
    case TDF_SYNCHRONISATION:
    case TDF_ACTION:
        return a->effectiveText() == b->effectiveText();
    default:
        return true;
    }
}

// The lifeline an object is drawn on, for the loop it begins.
TDFInstance* instanceOf(TDFObject* object) {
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

TDFObject* objectOf(const LoopItem* atom) {
    return static_cast<const TDFAtom*>(atom)->object();
}

// Writes one loop with everything nested in it.
void writeLoop(const TDFLoop* loop, TDFWriter& writer) {
    TraceOutput& out = writer.stream();
    WalkStack<const Loop*> open;
    auto begin = [&](const Loop* started) {
        writer.selectInstance(static_cast<const TDFLoop*>(started)->instance);
        out << "LS ";
        out.writeUnsigned(started->iterations);
        out << "\n";
        open.push(started);
        return started->body;
    };
    const LoopItem* item = begin(loop);
    for (;;) {
        if (!item) {
            const Loop* ended = open.pop();
            out << "LE\n";
            if (open.empty())
                return;
            item = ended->next;
            continue;
        }
        if (isLoop(item)) {
            item = begin(static_cast<const Loop*>(item));
            continue;
        }
        objectOf(item)->write(writer);
        item = item->next;
    }
}

} // namespace

// TDFAtom

TDFAtom::TDFAtom(LoopItem* prev, TDFObject* object, LoopItem* next) : Atom(prev, object, next) {}

void TDFAtom::print(std::ostream& stream) const {
    stream << " _" << object()->kind;
}

bool TDFAtom::equals(const LoopItem* other) const {
    if (!other || other->itemType() != LOOP_ITEM_ATOM)
        return false;
    return TDFLoopDetection::objectsEqual(object(), objectOf(other));
}

// TDFLoop

void TDFLoop::print(std::ostream& stream) const {
    WalkStack<const Loop*> open;
    stream << '(';
    open.push(this);
    const LoopItem* item = body;
    for (;;) {
        if (!item) {
            const Loop* ended = open.pop();
            stream << ')' << ended->iterations;
            if (open.empty())
                return;
            item = ended->next;
            continue;
        }
        if (isLoop(item)) {
            stream << '(';
            open.push(static_cast<const Loop*>(item));
            item = static_cast<const Loop*>(item)->body;
            continue;
        }
        item->print(stream);
        item = item->next;
    }
}

bool TDFLoop::equals(const LoopItem* other) const {
    if (!other || !isLoop(other) || static_cast<const Loop*>(other)->iterations != iterations)
        return false;
    return sameBody(other);
}

bool TDFLoop::sameBody(const LoopItem* other) const {
    if (!other || !isLoop(other))
        return false;
    const Loop* that = static_cast<const Loop*>(other);
    return that->length == length && listsEqual(body, that->body);
}

// Sums and extremes do not depend on the order in which loops are met, so the nested loops
// are visited in one flat walk.
LoopStatistics TDFLoop::statistics() const {
    LoopStatistics result = ownStatistics(this);
    WalkStack<const LoopItem*> resume;
    const LoopItem* item = body;
    for (;;) {
        if (!item) {
            if (resume.empty())
                return result;
            item = resume.pop();
            continue;
        }
        if (isLoop(item)) {
            const Loop* loop = static_cast<const Loop*>(item);
            result.combine(ownStatistics(loop));
            resume.push(item->next);
            item = loop->body;
            continue;
        }
        item = item->next;
    }
}

// TDFLoopDetection

TDFLoopDetection::TDFLoopDetection(int maxPatternLength) : LoopDetection(maxPatternLength) {}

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
}

bool TDFLoopDetection::canStartLoop(const LoopItem* first) {
    return isLoop(first) || objectOf(first)->kind != TDF_MESSAGE_RETURN;
}

Atom* TDFLoopDetection::createAtom(LoopItem* prev, void* payload, LoopItem* next) {
    return new TDFAtom(prev, static_cast<TDFObject*>(payload), next);
}

Loop* TDFLoopDetection::createLoop(LoopItem* body, std::uint32_t iterations, int length) {
    return new TDFLoop(body, iterations, length);
}

bool TDFLoopDetection::objectsEqual(const TDFObject* a, const TDFObject* b) {
    if (!a || !b || a->kind != b->kind)
        return false;
    if (a->glyph() || b->glyph())
        return false;
    if (a->effectiveStyle() != b->effectiveStyle())
        return false;
    if (!sameIdentities(a, b))
        return false;
    const TDFNote* noteA = a->note();
    const TDFNote* noteB = b->note();
    if (!noteA != !noteB)
        return false;
    if (!sameLink(a, b))
        return false;
    if (noteA && !objectsEqual(noteA, noteB))
        return false;
    return sameContents(a, b);
}

void TDFLoopDetection::add(TDFObject* object) {
    assert(object && "the trace holds no null objects");
    TDFLoopDetection* level = innermost_;
    if (object->kind == TDF_LOOP_END && level != this) {
        closeInnermost();
        return;
    }
    if (object->kind == TDF_LOOP_START) {
        TDFLoopDetection* inner = new TDFLoopDetection(maxPatternLength());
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
    const int length = inner->size();
    Loop* loop = outer->createLoop(inner->releaseItems(), outer->nestedIterations_, length);
    outer->nested_ = nullptr;
    outer->nestedIterations_ = 0;
    delete inner;
    innermost_ = outer;

    const bool wasEmpty = !outer->tail();
    outer->linkTail(loop);
    if (!wasEmpty)
        outer->search();
}

void TDFLoopDetection::closeOpenLoops() {
    while (innermost_ != this)
        closeInnermost();
}

void TDFLoopDetection::run(const TDFLoader& reader, bool progress) {
    const auto& objects = reader.objects();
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

void TDFLoopDetection::assignInstances() {
    for (LoopItem* item = head(); item; item = item->next) {
        if (isLoop(item))
            assignInstance(static_cast<TDFLoop*>(item));
    }
}

void TDFLoopDetection::assignInstance(TDFLoop* loop) {
    const LoopItem* first = loop->body;
    while (first && isLoop(first))
        first = static_cast<const Loop*>(first)->body;
    TDFInstance* instance = first ? instanceOf(objectOf(first)) : nullptr;
    for (LoopItem* item = loop; item && isLoop(item); item = static_cast<Loop*>(item)->body)
        static_cast<TDFLoop*>(item)->instance = instance;
}

void TDFLoopDetection::write(TDFWriter& writer, bool progress) {
    assignInstances();
    ProgressBar bar(consoleOut(), static_cast<std::uint64_t>(size()));
    writer.stream() << "NT\n";
    std::uint64_t count = 0;
    for (LoopItem* item = head(); item; item = item->next) {
        ++count;
        if (progress)
            bar.update(count);
        if (isLoop(item))
            writeLoop(static_cast<const TDFLoop*>(item), writer);
        else
            objectOf(item)->write(writer);
    }
}
