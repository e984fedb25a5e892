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
    uint32_t number;
    if (readNumber(cursor, number)) {
        if (number == 0) {
            currentInstance = nullptr;
        } else {
            currentInstance = findLifeline(static_cast<int>(number));
            if (!currentInstance) {
                readerError(
                    QCoreApplication::translate("Error", "can't retrieve dynamic instance (CI)"));
                discardPendingDecorations();
                return;
            }
        }
    }
    // A pending note or glyph decorates the lifeline this statement names. It keeps the time
    // it was given when it was read.
    if (pendingNote) {
        pendingNote->attachedTo = currentInstance;
        appendObject(pendingNote);
        pendingNote = nullptr;
    } else if (pendingGlyph) {
        pendingGlyph->attachedTo = currentInstance;
        appendObject(pendingGlyph);
        pendingGlyph = nullptr;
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
    currentInstance = findLifeline(id);
    TDFDBInstance* dbInstance = currentBlock->findInstance(static_cast<int>(staticId));
    if (!dbInstance) {
        readerError(QCoreApplication::translate("Error", "can't retrieve static instance."));
        return;
    }

    TDFInstance* instance = currentInstance;
    bool restamp = false;
    // A lifeline that exists already keeps this statement as an object of its own, which
    // remembers what the lifeline was before.
    TDFInstanceBinding* binding = nullptr;
    if (instance && !instance->deletion) {
        binding = objectFactory()->createInstanceBinding();
        binding->instance = instance;
        binding->previousDbInstance = instance->dbInstance;
        binding->previousNamed = instance->named;
        binding->previousText = instance->text();
        binding->previousLink = instance->link();
        binding->previousStyle = instance->style();
        if (!nameAbsent)
            binding->setText(name);
        if (!instance->dbInstance)
            binding->setStyle(pendingStyle);
        binding->setLink(pendingLink);
        if (!instance->laterBinding)
            instance->laterBinding = binding;
    }
    if (!instance || instance->deletion) {
        instance = objectFactory()->createInstance();
        instance->instanceId = id;
        instance->setText(name);
        instance->setStyle(pendingStyle);
        appendObject(instance);
        insertLifeline(instance);
        instanceList.push_back(instance);
        currentInstance = instance;
        restamp = true;
    } else if (!instance->dbInstance) {
        instance->setText(name);
        instance->setStyle(pendingStyle);
        restamp = true;
    }

    instance->dbInstance = dbInstance;
    instance->occurrence = dbInstance->occurrences++;
    if (!instance->named) {
        instance->setText(dbInstance->type->instanceName(instance->occurrence, dbInstance->name));
        // A generated name may be generated again by a later binding.
        instance->named = false;
    }
    instance->setLink(pendingLink);
    pendingStyle = nullptr;
    pendingLink = QString();
    if (restamp)
        stamp(instance);
    if (binding) {
        binding->dbInstance = dbInstance;
        binding->occurrence = instance->occurrence;
        binding->time = instance->time;
        appendObject(binding);
    }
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
        sender = findLifeline(static_cast<int>(senderId));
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
    message->setStyle(pendingStyle);
    pendingStyle = nullptr;

    TDFMessageCall* call = objectFactory()->createMessageCall();
    call->callId = static_cast<int>(callId);
    call->message = message;
    message->setCall(call);
    message->pending = true;

    appendObject(call);
    pendingCalls.push_back(call);
    stamp(call);
    call->heapSize = currentHeapSize;
}

void TraceReader::statementME(LineCursor& cursor) {
    if (!currentBlock) {
        readerError(
            QCoreApplication::translate("Error", "no definition block while reading message"));
        return;
    }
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

    // The newest call with that number whose message still waits, and whose model is the one
    // named here.
    TDFMessage* message = nullptr;
    if (completing) {
        bool reported = false;
        for (auto it = pendingCalls.rbegin(); it != pendingCalls.rend(); ++it) {
            if ((*it)->callId != static_cast<int>(callId))
                continue;
            TDFMessage* candidate = (*it)->message;
            if (!candidate->pending) {
                readerError(QCoreApplication::translate(
                    "Error", "message completion on a complete message."));
                reported = true;
                continue;
            }
            if (!candidate->model) {
                readerError(
                    QCoreApplication::translate("Error", "message completion without model."));
                reported = true;
                continue;
            }
            if (candidate->model->id != static_cast<int>(modelId)) {
                readerError(QCoreApplication::translate(
                    "Error", "message completion model doesn't match call model."));
                reported = true;
                continue;
            }
            candidate->pending = false;
            if (!reported)
                message = candidate;
            break;
        }
        if (!message) {
            if (!reported)
                readerError(QCoreApplication::translate("Error",
                                                        "message completion without message call"));
            return;
        }
    }

    TDFInstance* target = nullptr;
    bool targetCreated = false;
    if (targetId != 0) {
        target = findLifeline(static_cast<int>(targetId));
        if (!target || target->deletion) {
            target = objectFactory()->createInstance();
            target->instanceId = static_cast<int>(targetId);
            target->occurrence = modelessCount++;
            target->setText(modelessInstanceName(target->occurrence));
            // Generated: the name a binding gives replaces it.
            target->named = false;
            appendObject(target);
            insertLifeline(target);
            instanceList.push_back(target);
            target->time = clock;
            targetCreated = true;
        }
    }

    if (message) {
        message->target = target;
        message->setText(name);
    } else {
        message = objectFactory()->createMessage();
        message->source = currentInstance;
        message->target = target;
        message->setText(name);
        message->setStyle(pendingStyle);
    }
    appendObject(message);
    message->inTrace = true;
    if (targetCreated)
        target->creationMessage = message;

    message->setLink(pendingLink);
    if (pendingNote) {
        message->setNote(pendingNote);
        pendingNote->attachedTo = message;
    }
    if (pendingGlyph) {
        message->setGlyph(pendingGlyph);
        pendingGlyph->attachedTo = message;
    }
    stamp(message);
    message->heapSize = currentHeapSize;
    message->thread = currentThread;

    if (pendingNote)
        appendObject(pendingNote);
    if (pendingGlyph)
        appendObject(pendingGlyph);

    currentInstance = target;
    pendingLink = QString();
    // A completed message keeps the style of its call; the pending style goes unused.
    pendingStyle = nullptr;
    pendingNote = nullptr;
    pendingGlyph = nullptr;

    message->model = currentBlock->findMessage(static_cast<int>(modelId));
    if (message->model)
        openMessages.push({message->thread, currentBlock}, message,
                          static_cast<uint32_t>(message->model->id));
    else
        readerError(QCoreApplication::translate(
                        "Error", "message %1 doesn't match any model in definition block.",
                        "%1 is a number")
                        .arg(modelId));
}

void TraceReader::statementMR(LineCursor& cursor) {
    uint32_t modelId = 0;
    const bool modelGiven = readNumber(cursor, modelId);

    TDFMessageReturn* messageReturn = nullptr;
    RepeatedStacks::Query query;
    query.modelGiven = modelGiven;
    query.modelId = modelId;
    if (TDFMessage* message =
            static_cast<TDFMessage*>(openMessages.take({currentThread, currentBlock}, query))) {
        messageReturn = objectFactory()->createMessageReturn();
        messageReturn->message = message;
        messageReturn->namesModel = modelGiven;
        messageReturn->sourceHidden = message->source && message->source->hidden;
        if (firstLoopObject != SIZE_MAX)
            unnamedReturns.push({}, messageReturn, static_cast<uint32_t>(message->model->id));
        takePendingStyleAndLink(messageReturn);
        appendObject(messageReturn);
        stamp(messageReturn);
        messageReturn->heapSize = currentHeapSize;
        // A message a loop opened several times keeps its first return.
        if (!message->messageReturn)
            message->messageReturn = messageReturn;
        currentInstance = message->source;
        if (pendingGlyph) {
            messageReturn->setGlyph(pendingGlyph);
            pendingGlyph->attachedTo = messageReturn;
        }
    }

    // A glyph enters the trace even without a return to decorate; notes never decorate returns.
    if (pendingGlyph) {
        appendObject(pendingGlyph);
        pendingGlyph = nullptr;
    }
    discardPendingNote();
    pendingLink = QString();
    pendingStyle = nullptr;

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

    TDFInstance* instance = findLifeline(static_cast<int>(instanceId));
    if (!instance) {
        readerError(QCoreApplication::translate("Error", "can't retrieve dynamic instance."));
        return;
    }

    // The return of the destructor call, the newest of its model that no deletion named yet;
    // it need not belong to the deleted instance.
    TDFMessageReturn* destructorReturn = nullptr;
    if (modelGiven) {
        RepeatedStacks::Query query;
        query.modelGiven = true;
        query.modelId = modelId;
        destructorReturn = static_cast<TDFMessageReturn*>(unnamedReturns.take({}, query));
        // Before the first loop statement: the destructor's return is nearly always among
        // the last objects.
        for (size_t i = std::min(firstLoopObject, objects_.size()); !destructorReturn && i-- > 0;) {
            if (objects_[i]->kind != ObjectKind::MessageReturn)
                continue;
            TDFMessageReturn* candidate = static_cast<TDFMessageReturn*>(objects_[i]);
            const TDFMessage* message = candidate->message;
            if (!candidate->deletion() && message && message->model &&
                message->model->id == static_cast<int>(modelId))
                destructorReturn = candidate;
        }
    }

    if (instance == currentInstance)
        currentInstance = nullptr;

    TDFInstanceDelete* deletion = objectFactory()->createInstanceDelete();
    deletion->instance = instance;
    takePendingStyleAndLink(deletion);
    // A second deletion of the same lifeline replaces the first in it.
    instance->deletion = deletion;
    if (destructorReturn) {
        deletion->messageReturn = destructorReturn;
        // A return standing for several keeps the first deletion that named it.
        if (!destructorReturn->deletion())
            destructorReturn->setDeletion(deletion);
    }
    TDFNote* note = pendingNote;
    pendingNote = nullptr;
    if (note) {
        deletion->setNote(note);
        note->attachedTo = deletion;
    }

    if (destructorReturn)
        deletion->time = destructorReturn->time;
    else
        stamp(deletion);

    appendObject(deletion);
    // The note enters the trace right behind the deletion, like a message's note, so that it
    // is released with the trace and compared by loop detection. A pending glyph stays pending.
    if (note)
        appendObject(note);
}

void TraceReader::statementDA(LineCursor&) {
    TDFInstanceDeleteAll* deleteAll = objectFactory()->createInstanceDeleteAll();
    deleteAll->setStyle(pendingStyle);
    stamp(deleteAll);

    // Every lifeline still alive since the last delete-all or the start of the trace.
    auto deleted = std::make_unique<std::vector<TDFInstance*>>();
    for (size_t i = objects_.size(); i-- > 0;) {
        TDFObject* object = objects_[i];
        if (object->kind == ObjectKind::InstanceDeleteAll || object->kind == ObjectKind::NewTrace)
            break;
        TDFInstance* instance = object->toInstance();
        if (!instance || instance->deletion)
            continue;
        instance->deletion = deleteAll;
        deleted->push_back(instance);
    }
    std::reverse(deleted->begin(), deleted->end());
    deleteAll->deletedInstances = std::move(deleted);

    pendingStyle = nullptr;
    pendingLink = QString();
    currentInstance = nullptr;
    discardPendingDecorations();
    appendObject(deleteAll);
}
