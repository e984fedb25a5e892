// The base trace object and the classes that carry no text of the definition database.
//
// The rarely set fields sit in a record that is allocated only when one of them gets a value,
// so an event that sets none of them costs nothing beyond the object itself. The size checks
// at the end keep that layout from growing unnoticed.
#include "objects.h"

#include "objectholds.h"
#include "objectpool.h"

#include "definitions.h"
#include "style.h"
#include "textobjects.h"
#include "thread.h"

#include <new>

// Gives the trace objects their casts, their rarely set values and their memory. The base casts
// answer null and a class overrides only its own, so a caller asks for a class and tests the
// result. Setters reach the extras record through extras(), which makes it on demand, and they
// return early when there is neither a record nor a value to store. The effective getters of
// messages and lifelines try the object's own value first and then its definition. Objects and
// records are given back by the same size or kind test that chose their allocator.
TDFObject* TDFCast::toObject() {
    return nullptr;
}
TDFTextObject* TDFCast::toTextObject() {
    return nullptr;
}
TDFNote* TDFCast::toNote() {
    return nullptr;
}
TDFGlyph* TDFCast::toGlyph() {
    return nullptr;
}
TDFAction* TDFCast::toAction() {
    return nullptr;
}
TDFSynchronisation* TDFCast::toSynchronisation() {
    return nullptr;
}
TDFMessage* TDFCast::toMessage() {
    return nullptr;
}
TDFMessageCall* TDFCast::toMessageCall() {
    return nullptr;
}
TDFMessageReturn* TDFCast::toMessageReturn() {
    return nullptr;
}
TDFInstance* TDFCast::toInstance() {
    return nullptr;
}
TDFInstanceDelete* TDFCast::toInstanceDelete() {
    return nullptr;
}
TDFInstanceDeleteAll* TDFCast::toInstanceDeleteAll() {
    return nullptr;
}
TDFThreadInfo* TDFCast::toThreadInfo() {
    return nullptr;
}
TDFExternalTrigger* TDFCast::toExternalTrigger() {
    return nullptr;
}
TDFTriggerStart* TDFCast::toTriggerStart() {
    return nullptr;
}
TDFTriggerStop* TDFCast::toTriggerStop() {
    return nullptr;
}
TDFLoopStart* TDFCast::toLoopStart() {
    return nullptr;
}
TDFLoopEnd* TDFCast::toLoopEnd() {
    return nullptr;
}
TDFDefinitionBlock* TDFCast::toDefinitionBlock() {
    return nullptr;
}

// TDFObject

TDFObject::TDFObject(ObjectKind kind) : kind(kind) {}

// The record returns to the allocator extras() took it from, so poolsExtras() must answer the same
// both times: kind may not change once a record exists.
TDFObject::~TDFObject() {
    if (!extras_)
        return;
    // The record was constructed in place, so its strings are destroyed explicitly; neither way of
    // freeing the memory below would do it.
    extras_->~Extras();
    if (poolsExtras())
        poolRelease(extras_, sizeof(Extras));
    else
        ::operator delete(extras_);
}

// A kind not listed here, lifelines among them, takes its record from the general allocator.
bool TDFObject::poolsExtras() const {
    switch (kind) {
    case ObjectKind::Message:
    case ObjectKind::MessageCall:
    case ObjectKind::MessageReturn:
    case ObjectKind::InstanceDelete:
    case ObjectKind::InstanceDeleteAll:
    case ObjectKind::Note:
    case ObjectKind::Glyph:
    case ObjectKind::Synchronisation:
    case ObjectKind::Action:
    case ObjectKind::LoopStart:
    case ObjectKind::LoopEnd:
    case ObjectKind::TriggerStart:
    case ObjectKind::TriggerStop:
    case ObjectKind::InstanceBinding:
        return true;
    default:
        return false;
    }
}

TDFObject* TDFObject::toObject() {
    return this;
}

const QString TDFObject::nullString_;

// Allocates when there is no record yet, so code that only reads goes through loadExtras()
// instead.
TDFObject::Extras& TDFObject::extras() {
    if (!extras_)
        extras_ = new (poolsExtras() ? poolAllocate(sizeof(Extras))
                                     : ::operator new(sizeof(Extras))) Extras;
    return *extras_;
}

QString TDFObject::effectiveText() const {
    return text();
}

QString TDFObject::effectiveLink() const {
    return link();
}

Style* TDFObject::effectiveStyle() const {
    return style();
}

void TDFObject::setText(const QString& text) {
    storeText(text);
}

// Takes no hold on the call, unlike the note and glyph setters. Null clears a stored call but
// never makes a record.
void TDFObject::storeCall(TDFMessageCall* call) {
    if (loadExtras() || call)
        extras().call = call;
}

void TDFMessage::setCall(TDFMessageCall* call) {
    storeCall(call);
}

void TDFObject::setNote(TDFNote* note) {
    if (!loadExtras() && !note)
        return;
    // Hold before release: if the same note is set again and this is its only hold, the count goes
    // 1, 2, 1. The other way round it would reach 0 and the note would be destroyed before it is
    // stored.
    ObjectHolds::hold(note);
    ObjectHolds::release(extras().note);
    extras().note = note;
}

void TDFObject::setGlyph(TDFGlyph* glyph) {
    if (!loadExtras() && !glyph)
        return;
    // Same order as in setNote, for the same reason.
    ObjectHolds::hold(glyph);
    ObjectHolds::release(extras().glyph);
    extras().glyph = glyph;
}

// Messages

TDFMessage::TDFMessage() : TDFObject(ObjectKind::Message) {}

TDFMessage* TDFMessage::toMessage() {
    return this;
}

// The test is for null, not empty: a link set to "" counts as the message's own and hides the
// model's.
QString TDFMessage::effectiveLink() const {
    if (!link().isNull() || !model)
        return link();
    return model->link();
}

Style* TDFMessage::effectiveStyle() const {
    if (style() || !model)
        return style();
    return model->effectiveStyle();
}

TDFMessageCall::TDFMessageCall() : TDFObject(ObjectKind::MessageCall) {}

TDFMessageCall* TDFMessageCall::toMessageCall() {
    return this;
}

TDFMessageReturn::TDFMessageReturn() : TDFObject(ObjectKind::MessageReturn) {}

TDFMessageReturn* TDFMessageReturn::toMessageReturn() {
    return this;
}

// Instances

TDFInstance::TDFInstance() : TDFObject(ObjectKind::Instance) {}

// Once settleMade() has run, this answers from the saved values even if they hold no static
// instance: a lifeline made modeless and bound later still gives null here.
TDFDefinitionBlock* TDFInstance::madeBlock() const {
    const TDFDBInstance* made = made_ ? made_->dbInstance : dbInstance;
    return made ? made->block : nullptr;
}

TDFInstance* TDFInstance::toInstance() {
    return this;
}

// Follows the current binding, so the result can change when the lifeline is bound again; made()
// keeps the earlier values.
QString TDFInstance::effectiveLink() const {
    if (!link().isNull() || !dbInstance)
        return link();
    return dbInstance->link();
}

Style* TDFInstance::effectiveStyle() const {
    if (style() || !dbInstance)
        return style();
    return dbInstance->effectiveStyle();
}

// An empty name still counts as given; a null one resets the flag.
void TDFInstance::setText(const QString& text) {
    storeText(text);
    named = !text.isNull();
}

TDFInstanceDelete::TDFInstanceDelete() : TDFInstanceDeleteAbstract(ObjectKind::InstanceDelete) {}

TDFInstanceDelete* TDFInstanceDelete::toInstanceDelete() {
    return this;
}

TDFInstanceDeleteAll::TDFInstanceDeleteAll()
    : TDFInstanceDeleteAbstract(ObjectKind::InstanceDeleteAll) {}

TDFInstanceDeleteAll* TDFInstanceDeleteAll::toInstanceDeleteAll() {
    return this;
}

// Loops

TDFLoopStart::TDFLoopStart() : TDFObject(ObjectKind::LoopStart) {}

TDFLoopStart* TDFLoopStart::toLoopStart() {
    return this;
}

TDFLoopEnd::TDFLoopEnd() : TDFObject(ObjectKind::LoopEnd) {}

TDFLoopEnd* TDFLoopEnd::toLoopEnd() {
    return this;
}

// Threads

TDFThreadInfo::TDFThreadInfo() : TDFObject(ObjectKind::ThreadInfo) {}

TDFThreadInfo* TDFThreadInfo::toThreadInfo() {
    return this;
}

// Reads the thread's present name, so a later renaming shows in earlier statements of the same
// thread too.
QString TDFThreadInfo::effectiveText() const {
    return thread ? thread->name : QString();
}

// The thread must be assigned first, since without one the text is dropped. The name goes to the
// shared thread as well as to this object.
void TDFThreadInfo::setText(const QString& text) {
    if (!thread)
        return;
    thread->name = text;
    storeText(text);
}

TDFInstanceBinding::TDFInstanceBinding() : TDFObject(ObjectKind::InstanceBinding) {}

// Markers

TDFNewTrace::TDFNewTrace() : TDFObject(ObjectKind::NewTrace) {}

TDFNewTrace* TDFNewTrace::toNewTrace() {
    return this;
}

TDFExternalTrigger::TDFExternalTrigger() : TDFObject(ObjectKind::ExternalTrigger) {}

TDFExternalTrigger* TDFExternalTrigger::toExternalTrigger() {
    return this;
}

TDFTriggerStart::TDFTriggerStart() : TDFObject(ObjectKind::TriggerStart) {}

TDFTriggerStart* TDFTriggerStart::toTriggerStart() {
    return this;
}

TDFTriggerStop::TDFTriggerStop() : TDFObject(ObjectKind::TriggerStop) {}

TDFTriggerStop* TDFTriggerStop::toTriggerStop() {
    return this;
}

// The most numerous objects of a trace; their size decides the memory of a run.
#if defined(__x86_64__)
static_assert(sizeof(TDFMessage) <= 80, "TDFMessage grew beyond 80 bytes");
// 32 bytes of pointers and counters, 4 of holds_, 1 of kind and the three flags in the padding
// make 40; the message pointer makes 48. A fourth flag would push it to 56.
static_assert(sizeof(TDFMessageReturn) <= 48, "TDFMessageReturn grew beyond 48 bytes");
// Lifelines are far fewer, and keep how they were made beside what they became.
static_assert(sizeof(TDFInstance) <= 128, "TDFInstance grew beyond 128 bytes");
#endif

void* TDFObject::operator new(std::size_t size) {
    return poolAllocate(size);
}

// The virtual destructor makes size that of the actual class, the same as at allocation;
// poolRelease needs this to choose between the pool and the general allocator.
void TDFObject::operator delete(void* pointer, std::size_t size) {
    poolRelease(pointer, size);
}
