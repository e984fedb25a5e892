// Lifelines, messages and returns: the statements that draw the sequence diagram itself.
//
// The reader follows the diagram as the traced program ran it: the current lifeline is the
// sender of the next message, a message moves it to the receiver and a return moves it back.
// A message may name a receiver that no statement introduced; rather than refuse it, the
// reader creates a lifeline without static instance (a modeless one), which a later NI may
// bind. Returns are matched to the most recent open message of the running thread and the
// selected block, so that interleaved threads and blocks keep their own call stacks. The
// searches run from the newest entry backwards, since the match is almost always among the
// last few.
#include "reader.h"

#include "definitions.h"
#include "factory.h"
#include "naming.h"
#include "objects.h"
#include "textobjects.h"

#include <QCoreApplication>

#include <algorithm>

void TraceReader::statementCI(LineCursor& cursor) {
    uint32_t number = 0;
    const bool given = readNumber(cursor, number);
    selectLifeline(given, number);
}

void TraceReader::selectLifeline(bool given, uint32_t number) {
    if (given) {
        if (number == 0) {
            currentInstance = nullptr;
        } else {
            currentInstance = lifelines.findNamed(static_cast<int>(number));
            if (!currentInstance) {
                readerError(
                    QCoreApplication::translate("Error", "can't retrieve dynamic instance (CI)"));
                pending.discardNoteAndGlyph();
                return;
            }
        }
    }
    // A pending note or glyph decorates the lifeline this statement names. It keeps the time
    // it was given when it was read.
    if (TDFNote* note = pending.takeNote()) {
        note->attachedTo = currentInstance;
        appendObject(note);
    } else if (TDFGlyph* glyph = pending.takeGlyph()) {
        glyph->attachedTo = currentInstance;
        appendObject(glyph);
    }
}

void TraceReader::statementNI(LineCursor& cursor) {
    uint32_t staticId;
    uint32_t dynamicId;
    QString name;
    bool nameAbsent;
    if (!readNumber(cursor, staticId) || !readNumber(cursor, dynamicId))
        return;
    if (!readOptionalString(cursor, name, nameAbsent) && !nameAbsent)
        return;
    if (!currentBlock)
        return;

    const int id = static_cast<int>(dynamicId);
    // A new number or a deleted lifeline's both make a new lifeline: only the error below
    // leaves the one found current.
    currentInstance = lifelines.find(id);
    TDFDBInstance* dbInstance = currentBlock->findInstance(static_cast<int>(staticId));
    if (!dbInstance) {
        if (!currentInstance)
            lifelines.findNamed(id);
        readerError(QCoreApplication::translate("Error", "can't retrieve static instance."));
        return;
    }

    TDFInstance* instance = currentInstance;
    const bool alive = instance && !instance->deletion;
    // A lifeline that exists already keeps this statement as an object of its own, which
    // remembers what the lifeline was before.
    TDFInstanceBinding* binding = alive ? makeBinding(instance, name, nameAbsent) : nullptr;
    bool restamp = false;
    if (!alive) {
        instance = objectFactory()->createInstance();
        instance->instanceId = id;
        instance->setText(name);
        instance->setStyle(pending.style());
        enterLifeline(instance);
        currentInstance = instance;
        restamp = true;
    } else if (!instance->dbInstance) {
        instance->setText(name);
        instance->setStyle(pending.style());
        restamp = true;
    }
    bindLifeline(instance, dbInstance);
    instance->setLink(pending.link());
    pending.clearStyleAndLink();
    if (!alive)
        instance->settleMade();
    if (restamp)
        stamp(instance);
    if (binding) {
        binding->dbInstance = dbInstance;
        binding->occurrence = instance->occurrence;
        binding->time = instance->time;
        binding->stampsInstance = restamp;
        appendObject(binding);
    }
}

TDFInstanceBinding* TraceReader::makeBinding(TDFInstance* instance, const QString& name,
                                             bool nameAbsent) {
    TDFInstanceBinding* binding = objectFactory()->createInstanceBinding();
    binding->instance = instance;
    if (!nameAbsent)
        binding->setText(name);
    if (!instance->dbInstance)
        binding->setStyle(pending.style());
    binding->setLink(pending.link());
    return binding;
}

void TraceReader::bindLifeline(TDFInstance* instance, TDFDBInstance* dbInstance) {
    instance->dbInstance = dbInstance;
    instance->occurrence = dbInstance->occurrences++;
    if (!instance->named) {
        instance->setText(dbInstance->type->instanceName(instance->occurrence, dbInstance->name));
        // A generated name may be generated again by a later binding.
        instance->named = false;
    }
}

void TraceReader::enterLifeline(TDFInstance* instance) {
    appendObject(instance);
    lifelines.insert(instance);
}

void TraceReader::statementMC(LineCursor& cursor) {
    uint32_t callId;
    uint32_t modelId;
    if (!readNumber(cursor, callId)) {
        readerError(QCoreApplication::translate("Error", "can't read message call identifier."));
        return;
    }
    if (!readNumber(cursor, modelId)) {
        readerError(QCoreApplication::translate("Error", "can't read static id of message call."));
        return;
    }
    uint32_t senderId;
    if (!readNumber(cursor, senderId))
        senderId = 0;

    if (!currentBlock) {
        readerError(
            QCoreApplication::translate("Error", "message call with out definition block."));
        return;
    }
    TDFDBMessage* model = currentBlock->findMessage(static_cast<int>(modelId));
    if (!model) {
        readerError(QCoreApplication::translate(
                        "Error",
                        "message call id (%1) doesn't match any one in current definition block.",
                        "%1 is a number")
                        .arg(modelId));
        return;
    }
    TDFInstance* sender = currentInstance;
    if (senderId != 0) {
        sender = lifelines.findNamed(static_cast<int>(senderId));
        if (!sender) {
            readerError(QCoreApplication::translate("Error", "can't retrieve instance."));
            return;
        }
    }

    // The message waits outside the trace until a message statement completes it; the link,
    // note and glyph are left for that statement.
    TDFMessage* message = objectFactory()->createMessage();
    message->source = sender;
    message->model = model;
    message->setStyle(pending.style());
    pending.setStyle(nullptr);

    TDFMessageCall* call = objectFactory()->createMessageCall();
    call->callId = static_cast<int>(callId);
    call->message = message;
    call->model = model;
    call->sender = sender;
    call->setStyle(message->style());
    message->setCall(call);
    message->pending = true;

    appendObject(call);
    asyncCalls.add(call);
    stamp(call);
    call->heapSize = currentHeapSize;
}

bool TraceReader::messageBlockGiven() {
    if (currentBlock)
        return true;
    readerError(QCoreApplication::translate("Error", "no definition block while reading message"));
    return false;
}

void TraceReader::statementME(LineCursor& cursor) {
    if (!messageBlockGiven())
        return;
    uint32_t modelId;
    uint32_t targetId;
    if (!readNumber(cursor, modelId)) {
        readerError(QCoreApplication::translate("Error", "can't read static id of message\n"));
        return;
    }
    skipBlanks(cursor);
    if (!readNumber(cursor, targetId)) {
        readerError(
            QCoreApplication::translate("Error", "can't read instance id of message target\n"));
        return;
    }
    skipBlanks(cursor);
    uint32_t callId = 0;
    const bool completing = readNumber(cursor, callId);
    skipBlanks(cursor);
    QString name;
    bool nameAbsent;
    if (!readOptionalString(cursor, name, nameAbsent) && !nameAbsent) {
        readerError(QCoreApplication::translate("Error", "can't read message name"));
        return;
    }
    enterMessage(modelId, targetId, completing, callId, name);
}

void TraceReader::enterMessage(uint32_t modelId, uint32_t targetId, bool completing,
                               uint32_t callId, const QString& name) {
    TDFMessage* message = nullptr;
    if (completing) {
        message = completeCall(static_cast<int>(callId), static_cast<int>(modelId));
        if (!message)
            return;
    }
    bool targetCreated = false;
    TDFInstance* target = targetLifeline(static_cast<int>(targetId), targetCreated);
    if (!message) {
        message = objectFactory()->createMessage();
        message->source = currentInstance;
        message->setStyle(pending.style());
    }
    message->target = target;
    message->setText(name);
    // The call's hold passes to its message.
    appendObject(message, completing ? message->call() : nullptr);
    message->inTrace = true;
    if (targetCreated) {
        target->creationMessage = message;
        message->createdTarget = true;
    }
    stamp(message);
    message->heapSize = currentHeapSize;
    message->thread = threads.running();
    // A completed message keeps the style of its call; the pending style goes unused.
    attachDecorations(message);
    currentInstance = target;

    message->model = currentBlock->findMessage(static_cast<int>(modelId));
    if (message->model) {
        // The stack's hold.
        ObjectHolds::holdNew(message);
        openMessages.push({message->thread, currentBlock}, message,
                          static_cast<uint32_t>(message->model->id));
    } else
        readerError(QCoreApplication::translate(
                        "Error", "message %1 doesn't match any model in definition block.",
                        "%1 is a number")
                        .arg(modelId));
}
// The newest call with that number whose message still waits, and whose model is the one named;
// null after the statement's errors.
TDFMessage* TraceReader::completeCall(int callId, int modelId) {
    bool reported = false;
    TDFMessage* message = asyncCalls.complete(callId, modelId, [&](bool complete, uint64_t count) {
        for (uint64_t i = 0; i < count; ++i)
            readerError(complete
                            ? QCoreApplication::translate(
                                  "Error", "message completion on a complete message.")
                            : QCoreApplication::translate(
                                  "Error", "message completion model doesn't match call model."));
        reported = true;
    });
    if (!message) {
        if (!reported)
            readerError(
                QCoreApplication::translate("Error", "message completion without message call"));
        return nullptr;
    }
    if (reported) {
        // Not appended: the message stays out of the trace.
        asyncCalls.keepStray(message);
        ObjectHolds::release(message->call());
        return nullptr;
    }
    return message;
}

// The lifeline a message goes to: the one its number names, or a new modeless one when none
// does or that one is deleted (created then set). Null for number 0, the world.
TDFInstance* TraceReader::targetLifeline(int number, bool& created) {
    created = false;
    if (number == 0)
        return nullptr;
    TDFInstance* target = lifelines.find(number);
    if (target && !target->deletion)
        return target;
    target = objectFactory()->createInstance();
    target->instanceId = number;
    target->occurrence = modelessCount++;
    target->setText(modelessInstanceName(target->occurrence));
    // Generated: the name a binding gives replaces it.
    target->named = false;
    target->settleMade();
    enterLifeline(target);
    target->time = clock.now;
    created = true;
    return target;
}

// The message takes the pending link, note and glyph, which enter the trace right behind it.
void TraceReader::attachDecorations(TDFMessage* message) {
    message->setLink(pending.link());
    pending.clearStyleAndLink();
    TDFNote* note = pending.takeNote();
    TDFGlyph* glyph = pending.takeGlyph();
    if (note) {
        message->setNote(note);
        note->attachedTo = message;
        appendObject(note);
    }
    if (glyph) {
        message->setGlyph(glyph);
        glyph->attachedTo = message;
        appendObject(glyph);
    }
}

void TraceReader::statementMR(LineCursor& cursor) {
    uint32_t modelId = 0;
    const bool modelGiven = readNumber(cursor, modelId);
    enterReturn(modelGiven, modelId);
}

void TraceReader::enterReturn(bool modelGiven, uint32_t modelId) {
    TDFMessageReturn* messageReturn = nullptr;
    RepeatedStacks::Query query;
    query.modelGiven = modelGiven;
    query.modelId = modelId;
    if (TDFMessage* message =
            static_cast<TDFMessage*>(openMessages.take({threads.running(), currentBlock}, query))) {
        messageReturn = objectFactory()->createMessageReturn();
        messageReturn->message = message;
        messageReturn->namesModel = modelGiven;
        messageReturn->sourceHidden = message->source && message->source->hidden;
        destructorReturns.add(messageReturn, static_cast<uint32_t>(message->model->id));
        pending.moveStyleAndLinkTo(messageReturn);
        // Off the stack: the hold the take gave passes to the return.
        appendObject(messageReturn, message);
        stamp(messageReturn);
        messageReturn->heapSize = currentHeapSize;
        // A message a loop opened several times keeps its first return.
        if (!message->messageReturn)
            message->messageReturn = messageReturn;
        currentInstance = message->source;
        if (TDFGlyph* glyph = pending.glyph()) {
            messageReturn->setGlyph(glyph);
            glyph->attachedTo = messageReturn;
        }
    }

    // A glyph enters the trace even without a return to decorate; notes never decorate returns.
    if (TDFGlyph* glyph = pending.takeGlyph())
        appendObject(glyph);
    pending.discardNote();
    pending.clearStyleAndLink();

    if (!messageReturn)
        readerError(
            QCoreApplication::translate("Error", "can't found corresponding message for return."));
}

void TraceReader::statementDI(LineCursor& cursor) {
    uint32_t instanceId;
    if (!readNumber(cursor, instanceId)) {
        readerError(QCoreApplication::translate("Error", "can't read instance id."));
        return;
    }
    uint32_t modelId = 0;
    const bool modelGiven = readNumber(cursor, modelId);

    TDFInstance* instance = lifelines.findNamed(static_cast<int>(instanceId));
    if (!instance) {
        readerError(QCoreApplication::translate("Error", "can't retrieve dynamic instance."));
        return;
    }
    // The return of the destructor call; it need not belong to the deleted instance.
    TDFMessageReturn* destructorReturn =
        modelGiven ? destructorReturns.take(modelId, objects_) : nullptr;

    if (instance == currentInstance)
        currentInstance = nullptr;

    TDFInstanceDelete* deletion = objectFactory()->createInstanceDelete();
    deletion->instance = instance;
    pending.moveStyleAndLinkTo(deletion);
    // A second deletion of the same lifeline replaces the first in it.
    instance->deletion = deletion;
    if (destructorReturn) {
        deletion->messageReturn = destructorReturn;
        destructorReturns.name(destructorReturn, deletion);
        deletion->time = destructorReturn->time;
        destructorReturn->destructor = true;
    } else {
        stamp(deletion);
    }
    instance->deletionTime = deletion->time;
    lifelines.deleted(instance, clock.now);
    // The note enters the trace right behind the deletion, like a message's note, so that it
    // is released with the trace and compared by loop detection. A pending glyph stays pending.
    TDFNote* note = pending.takeNote();
    if (note) {
        deletion->setNote(note);
        note->attachedTo = deletion;
    }
    // The hold take gave passes to the deletion.
    appendObject(deletion, destructorReturn);
    if (note)
        appendObject(note);
}

void TraceReader::statementDA(LineCursor&) {
    TDFInstanceDeleteAll* deleteAll = objectFactory()->createInstanceDeleteAll();
    deleteAll->setStyle(pending.style());
    stamp(deleteAll);

    // Every lifeline still alive: the last delete-all took those made before it.
    auto deleted = std::make_unique<std::vector<TDFInstance*>>();
    lifelines.forEachKept([&](TDFInstance* instance) {
        if (instance->deletion)
            return;
        instance->deletion = deleteAll;
        instance->deletionTime = deleteAll->time;
        deleted->push_back(instance);
    });
    for (TDFInstance* instance : *deleted)
        lifelines.deleted(instance, clock.now);
    deleteAll->deletedInstances = std::move(deleted);

    pending.clear();
    currentInstance = nullptr;
    appendObject(deleteAll);
}

TDFInstanceDelete* TraceReader::destructorDeletionOf(const TDFMessageReturn* messageReturn) const {
    return destructorReturns.deletionOf(messageReturn);
}
