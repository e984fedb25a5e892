#include "objectholds.h"

#include "textobjects.h"

#include <vector>

bool ObjectHolds::streaming_ = false;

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

} // namespace

void ObjectHolds::enterStreamed(TDFObject* object) {
    if (object->kind == ObjectKind::Note || object->kind == ObjectKind::Glyph) {
        auto* decoration = static_cast<TDFDecoration*>(object);
        if (decoration->attachedTo)
            decoration->keptKind = decoration->attachedTo->kind;
    }
    ++object->holds_;
    forEachReferent(object, [](TDFObject* referent) { hold(referent); });
}

void ObjectHolds::prefetchReferents(TDFObject* object) {
    forEachReferent(object, [](TDFObject* referent) {
        if (referent)
            __builtin_prefetch(referent, 1);
    });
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
            if (referent && --referent->holds_ == 0)
                dying.push_back(referent);
        };
        forEachReferent(next, drop);
        drop(next->note());
        drop(next->glyph());
        delete next;
    }
}
