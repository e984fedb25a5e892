#include "objectholds.h"

#include "objectpool.h"
#include "prefetch.h"
#include "releasequeue.h"
#include "textobjects.h"

#include <vector>

bool ObjectHolds::streaming_ = false;
std::vector<std::uint32_t> ObjectHolds::lifelineRows_;
std::vector<std::uint32_t> ObjectHolds::freeLifelineRows_;

std::uint32_t ObjectHolds::newLifelineRow(TDFObject* lifeline) {
    std::uint32_t row;
    if (freeLifelineRows_.empty()) {
        lifelineRows_.push_back(0);
        row = static_cast<std::uint32_t>(lifelineRows_.size());
    } else {
        row = freeLifelineRows_.back();
        freeLifelineRows_.pop_back();
    }
    lifeline->holds_.store(row, std::memory_order_relaxed);
    return row;
}

void ObjectHolds::freeLifelineRow(TDFObject* lifeline) {
    freeLifelineRows_.push_back(lifeline->holds_.load(std::memory_order_relaxed));
}

namespace {

// Calls visit on every referent of the object: the older objects it points to that the writer
// or the fold follow from it. The same pointers when it enters the trace and when it goes, so
// each is set before the object is appended and never changed after.
template <typename Visit> void forEachReferent(TDFObject* object, Visit visit) {
    switch (object->kind) {
    case ObjectKind::Message: {
        auto* message = static_cast<TDFMessage*>(object);
        visit(message->source);
        visit(message->target);
        visit(message->call());
        break;
    }
    case ObjectKind::MessageCall:
        visit(static_cast<TDFMessageCall*>(object)->sender);
        break;
    case ObjectKind::MessageReturn:
        visit(static_cast<TDFMessageReturn*>(object)->message);
        break;
    case ObjectKind::InstanceBinding:
        visit(static_cast<TDFInstanceBinding*>(object)->instance);
        break;
    case ObjectKind::InstanceDelete: {
        auto* deletion = static_cast<TDFInstanceDelete*>(object);
        visit(deletion->instance);
        visit(deletion->messageReturn);
        break;
    }
    case ObjectKind::InstanceDeleteAll:
        if (const auto& deleted = static_cast<TDFInstanceDeleteAll*>(object)->deletedInstances)
            for (TDFInstance* instance : *deleted)
                visit(instance);
        break;
    // A decoration holds its lifeline; a message, return or deletion holds its decorations
    // instead (TDFObject::setNote), which point back to it without a hold.
    case ObjectKind::Note:
    case ObjectKind::Glyph:
        visit(static_cast<TDFDecoration*>(object)->attachedLifeline());
        break;
    case ObjectKind::Synchronisation:
        if (const auto& instances = static_cast<TDFSynchronisation*>(object)->instances)
            for (TDFInstance* instance : *instances)
                visit(instance);
        break;
    case ObjectKind::Action:
        visit(static_cast<TDFAction*>(object)->instance);
        break;
    case ObjectKind::LoopStart:
        visit(static_cast<TDFLoopStart*>(object)->instance);
        break;
    case ObjectKind::LoopEnd: {
        auto* end = static_cast<TDFLoopEnd*>(object);
        visit(end->instance);
        visit(end->loopStart);
        visit(end->lastObject);
        break;
    }
    case ObjectKind::TriggerStart:
        visit(static_cast<TDFTriggerStart*>(object)->instance);
        break;
    case ObjectKind::TriggerStop:
        visit(static_cast<TDFTriggerStop*>(object)->instance);
        break;
    default:
        break;
    }
}

// Set on a thread other than the reader's while it releases (releaseAway): the lifelines'
// releases it collects for the reader.
thread_local std::vector<TDFObject*>* awayLifelines = nullptr;

} // namespace

bool ObjectHolds::dropHold(TDFObject* object) {
    if (object->kind == ObjectKind::Instance) {
        if (awayLifelines) {
            awayLifelines->push_back(object);
            return false;
        }
        if (--lifelineHolds(object) != 0)
            return false;
        freeLifelineRow(object);
        return true;
    }
    // The only hold left is the caller's: no other thread can take or release one any more
    // (the reader takes holds only on what it holds), and the object goes without an atomic
    // operation, which would wait for its line. Whoever destroys the object must see what every
    // other thread did with it before letting go: hence acquire.
    if (object->holds_.load(std::memory_order_acquire) == 1)
        return true;
    return object->holds_.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

void ObjectHolds::enterStreamed(TDFObject* object, TDFObject* passed) {
    if (object->kind == ObjectKind::Note || object->kind == ObjectKind::Glyph) {
        auto* decoration = static_cast<TDFDecoration*>(object);
        if (decoration->attachedTo)
            decoration->keptKind = decoration->attachedTo->kind;
    }
    // The stages' hold: no other thread knows the object yet.
    holdNew(object);
    forEachReferent(object, [&passed](TDFObject* referent) {
        if (referent == passed)
            passed = nullptr;
        else
            hold(referent);
    });
    // Not a referent after all: the caller's hold goes.
    release(passed);
}

void ObjectHolds::releaseAway(TDFObject* const* objects, std::size_t count, ReleaseQueue& queue) {
    static thread_local std::vector<TDFObject*> lifelines;
    awayLifelines = &lifelines;
    poolBatchReleases(true);
    // Each release writes a line the reader wrote and other threads read: asked for a few
    // ahead, the lines come together.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + ahead < count)
            prefetchForWrite(objects[i + ahead]);
        release(objects[i]);
    }
    poolBatchReleases(false);
    awayLifelines = nullptr;
    queue.release(lifelines);
    lifelines.clear();
}

void ObjectHolds::destroy(TDFObject* object) {
    // A chain of objects each holding the one before would go as deep as the trace on the
    // call stack.
    // Reused: most objects go alone, and allocating for each would cost more than the rest.
    static thread_local std::vector<TDFObject*> dying;
    dying.push_back(object);
    while (!dying.empty()) {
        TDFObject* next = dying.back();
        dying.pop_back();
        const auto drop = [](TDFObject* referent) {
            if (referent && dropHold(referent))
                dying.push_back(referent);
        };
        forEachReferent(next, drop);
        drop(next->note());
        drop(next->glyph());
        delete next;
    }
}
