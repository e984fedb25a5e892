// The statements each kind of trace object is written as.
//
// Every statement form of the output is here and in writer.cpp, so that the output format can
// be read in one place; the trace model knows nothing of it. The output is compact: an object
// writes its own style and link but not what the definition supplies, and a block or lifeline
// selection only where it changes. What a statement reads from the reader's state (the current
// lifeline, the selected block, the running thread) the output gives it again: every object
// selects what its statement depends on, and thread statements are written as they were read,
// so that returns find the same messages. The kinds not listed write nothing: definition
// blocks and new-trace markers (writeTraceHead writes what a new trace needs).
//
// A decoration is read as pending and taken by the statement that follows it, so a message or
// return writes its glyph itself, between the selection of its sender and its own link and
// style: the glyph statement takes the pending link and clears the pending style. A glyph on
// a lifeline writes itself with the current-instance statement that attaches it, as a note
// does.
#include "writer.h"

#include "definitions.h"
#include "objects.h"
#include "style.h"
#include "textobjects.h"
#include "thread.h"
#include "traceoutput.h"

namespace {

// The block that declared a lifeline's static instance; null for a modeless one.
TDFDefinitionBlock* staticBlock(const TDFInstance* instance) {
    return instance ? instance->madeBlock() : nullptr;
}

TDFDefinitionBlock* modelBlock(const TDFMessage* message) {
    return message && message->model ? message->model->block : nullptr;
}

uint32_t modelNumber(const TDFMessage* message) {
    return message && message->model ? static_cast<uint32_t>(message->model->id) : 0;
}

uint32_t instanceNumber(const TDFInstance* instance) {
    return instance ? static_cast<uint32_t>(instance->instanceId) : 0;
}

// "ME model target [call] [name]", with what comes before it: the sender's selection, the
// note and glyph the message takes, its link and style.
void writeMessageStatement(TraceWriter& writer, const TDFMessage* message) {
    TDFDefinitionBlock* block = modelBlock(message);
    TraceOutput& out = writer.stream();
    writer.selectInstance(message->source);
    writer.writeNote(message->note(), block);
    writer.writeGlyph(message->glyph(), block);
    writer.writeLink(message);
    // The message of a call takes its style from the call statement (see there).
    if (!message->call())
        writer.writeStyle(message, block);
    writer.selectBlock(block);
    writer.heap(message->heapSize);
    writer.stamp(message->time);
    out << "ME ";
    writer.writeNumber(modelNumber(message));
    out.put(' ');
    writer.writeNumber(instanceNumber(message->target));
    if (const TDFMessageCall* call = message->call()) {
        out.put(' ');
        out.writeUnsigned(static_cast<uint32_t>(call->callId));
    }
    if (!message->text().isNull()) {
        out.put(' ');
        writer.writeQuoted(message->text());
    }
    out.put('\n');
    writer.setCurrentInstance(message->target);
}

void writeMessage(TraceWriter& writer, const TDFMessage* message) {
    // The lifeline it created writes it, right before its own statement.
    if (message->createdTarget)
        return;
    writeMessageStatement(writer, message);
}

void writeMessageCall(TraceWriter& writer, const TDFMessageCall* call) {
    const TDFDBMessage* model = call->model;
    TraceOutput& out = writer.stream();
    if (model)
        writer.selectBlock(model->block);
    // A call statement without a sender takes the current lifeline, and a sender number of 0
    // reads as none given: a call without sender is written on no current lifeline.
    if (!call->sender)
        writer.selectInstance(nullptr);
    // The call statement gives its message the pending style; the message statement that
    // completes the call clears the pending style unused.
    writer.writeStyle(call, model ? model->block : nullptr);
    writer.heap(call->heapSize);
    writer.stamp(call->time);
    out << "MC ";
    out.writeUnsigned(static_cast<uint32_t>(call->callId));
    if (model) {
        out.put(' ');
        out.writeUnsigned(static_cast<uint32_t>(model->id));
    }
    if (call->sender != writer.currentInstance()) {
        out.put(' ');
        writer.writeNumber(instanceNumber(call->sender));
    }
    out.put('\n');
}

void writeMessageReturn(TraceWriter& writer, const TDFMessageReturn* messageReturn) {
    const TDFMessage* message = messageReturn->message;
    TDFDefinitionBlock* block = modelBlock(message);
    TraceOutput& out = writer.stream();
    // A deletion naming this return takes its time.
    if (writer.writesDeletionTimes())
        writer.writeTime(messageReturn->time);
    writer.writeGlyph(messageReturn->glyph(), block);
    writer.writeLink(messageReturn);
    writer.writeStyle(messageReturn, block);
    if (!message) {
        writer.stamp(messageReturn->time);
        out << "MR\n";
        writer.setCurrentInstance(nullptr);
        return;
    }
    writer.selectBlock(block);
    writer.heap(messageReturn->heapSize);
    // A deletion outside a loop may take the time of a return in its body.
    if (messageReturn->destructor)
        writer.stampEverywhere(messageReturn->time);
    else
        writer.stamp(messageReturn->time);
    // As it was read: in a loop body, the later iterations search again as the first did.
    if (messageReturn->namesModel) {
        out << "MR ";
        writer.writeNumber(modelNumber(message));
        out.put('\n');
    } else {
        out << "MR\n";
    }
    writer.setCurrentInstance(message->source, !messageReturn->sourceHidden);
}

// "NI static dynamic [name]" with the link and style the statement takes; time is the stamp
// the statement gives, null when it gives none.
void writeBinding(TraceWriter& writer, const TDFDBInstance* dbInstance, int instanceId,
                  const QString* name, const QString& link, const Style* style,
                  const uint64_t* time) {
    TraceOutput& out = writer.stream();
    if (!link.isNull()) {
        out << "LK ";
        writer.writeQuoted(link);
        out.put('\n');
    }
    if (style) {
        writer.ensureBlock(dbInstance->block);
        out << "ST ";
        out.writeSigned(style->id);
        out.put('\n');
    }
    writer.selectBlock(dbInstance->block);
    if (time)
        writer.stampEverywhere(*time);
    out << "NI ";
    writer.writeNumber(static_cast<uint32_t>(dbInstance->id));
    out.put(' ');
    writer.writeNumber(static_cast<uint32_t>(instanceId));
    if (name) {
        out.put(' ');
        writer.writeQuoted(*name);
    }
    out.put('\n');
}

void writeInstance(TraceWriter& writer, const TDFInstance* instance) {
    if (instance->creationMessage)
        writeMessageStatement(writer, instance->creationMessage);
    // As the lifeline was made; later binding statements write themselves.
    const TDFInstance::Made made = instance->made();
    if (made.dbInstance)
        writeBinding(writer, made.dbInstance, instance->instanceId,
                     made.named ? &made.text : nullptr, made.link, made.style, &instance->time);
    writer.setCurrentInstance(const_cast<TDFInstance*>(instance));
}

void writeInstanceBinding(TraceWriter& writer, const TDFInstanceBinding* binding) {
    if (!binding->instance || !binding->dbInstance)
        return;
    writeBinding(writer, binding->dbInstance, binding->instance->instanceId,
                 binding->text().isNull() ? nullptr : &binding->text(), binding->link(),
                 binding->style(), binding->stampsInstance ? &binding->time : nullptr);
    writer.setCurrentInstance(binding->instance);
}

void writeInstanceDelete(TraceWriter& writer, const TDFInstanceDelete* deletion) {
    const TDFMessageReturn* messageReturn = deletion->messageReturn;
    const TDFMessage* destructor = messageReturn ? messageReturn->message : nullptr;
    TDFDefinitionBlock* block =
        messageReturn ? modelBlock(destructor) : staticBlock(deletion->instance);
    TraceOutput& out = writer.stream();
    // With a destructor's return, the deletion takes that return's time.
    if (writer.writesDeletionTimes() && !messageReturn)
        writer.writeTime(deletion->time);
    // The deletion takes the note pending before it.
    writer.writeNote(deletion->note(), block);
    writer.writeStyle(deletion, block);
    writer.writeLink(deletion);
    if (messageReturn)
        writer.selectBlock(block);
    else
        writer.stamp(deletion->time);
    out << "DI ";
    writer.writeNumber(instanceNumber(deletion->instance));
    if (messageReturn) {
        out.put(' ');
        out.writeUnsigned(modelNumber(destructor));
    }
    out.put('\n');
    // Reading the deletion clears the current lifeline when it is the deleted one; the writer
    // follows, or a later message from that lifeline would leave out its selection.
    if (deletion->instance == writer.currentInstance())
        writer.setCurrentInstance(nullptr);
}

void writeInstanceDeleteAll(TraceWriter& writer, const TDFInstanceDeleteAll* deleteAll) {
    if (writer.writesDeletionTimes())
        writer.writeTime(deleteAll->time);
    writer.writeStyle(deleteAll, nullptr);
    writer.stamp(deleteAll->time);
    writer.stream() << "DA\n";
    writer.setCurrentInstance(nullptr);
}

// The current-instance statement that attaches a pending note or glyph when read; always
// written. A lifeline that a newer one of its number hides is reached only as the current one,
// which a CI without number keeps.
void attachToLifeline(TraceWriter& writer, TDFInstance* instance) {
    TraceOutput& out = writer.stream();
    if (writer.isCurrentAndUnnameable(instance)) {
        out << "CI\n";
        return;
    }
    out << "CI ";
    writer.writeNumber(instanceNumber(instance));
    out.put('\n');
    writer.setCurrentInstance(instance);
}

void writeLifelineNote(TraceWriter& writer, const TDFNote* note) {
    // A message or deletion writes its own note.
    if (note->attachedTo && !note->attachedLifeline())
        return;
    TDFInstance* instance = note->attachedLifeline();
    TraceOutput& out = writer.stream();
    if (note->dbText)
        writer.selectBlock(note->dbText->block);
    writer.writeLink(note);
    writer.writeStyle(note, staticBlock(instance));
    writer.stamp(note->time);
    out << "NO ";
    writer.writeTextRef(note);
    out.put('\n');
    attachToLifeline(writer, instance);
}

void writeLifelineGlyph(TraceWriter& writer, const TDFGlyph* glyph) {
    // The message or return it decorates writes it.
    if (glyph->attachedTo && !glyph->attachedLifeline())
        return;
    TDFInstance* instance = glyph->attachedLifeline();
    if (!writer.writeGlyph(glyph, staticBlock(instance)))
        return;
    attachToLifeline(writer, instance);
}

void writeSynchronisation(TraceWriter& writer, const TDFSynchronisation* synchronisation) {
    TraceOutput& out = writer.stream();
    const auto& instances = synchronisation->instances;
    if (synchronisation->allLifelines) {
        // Read again as it was: which lifelines it takes in depends on the lifelines alive,
        // on the configuration of the selected block (the world actor) and, when the clock
        // went back, on the times of deletions.
        if (writer.writesDeletionTimes())
            writer.writeTime(synchronisation->time);
        if (synchronisation->block)
            writer.ensureBlock(synchronisation->block);
        else
            writer.deselectBlock();
        if (synchronisation->dbText)
            writer.selectBlock(synchronisation->dbText->block);
        writer.writeLink(synchronisation);
        writer.writeStyle(synchronisation, synchronisation->block);
        writer.stamp(synchronisation->time);
        out << "SA ";
        writer.writeTextRef(synchronisation);
        out.put('\n');
        return;
    }
    if (synchronisation->dbText)
        writer.selectBlock(synchronisation->dbText->block);
    writer.writeLink(synchronisation);
    writer.writeStyle(synchronisation,
                      instances && !instances->empty() ? staticBlock(instances->front()) : nullptr);
    writer.stamp(synchronisation->time);
    out << "SY ";
    writer.writeTextRef(synchronisation);
    if (instances) {
        const auto& numbers = synchronisation->numbers;
        for (size_t i = 0; i < instances->size(); ++i) {
            out.put(' ');
            // The number read names the same lifeline, or none, again.
            writer.writeNumber(numbers && i < numbers->size() ? (*numbers)[i]
                                                              : instanceNumber((*instances)[i]));
        }
    }
    out.put('\n');
}

void writeAction(TraceWriter& writer, const TDFAction* action) {
    TraceOutput& out = writer.stream();
    if (action->dbText)
        writer.selectBlock(action->dbText->block);
    writer.writeLink(action);
    writer.writeStyle(action, staticBlock(action->instance));
    writer.stamp(action->time);
    if (!action->dbText && action->effectiveText().isEmpty()) {
        // An action statement reads an empty text as none and takes the number after it for
        // a static text; an action block keeps the empty text.
        out << "BA \"\" ";
        writer.writeNumber(instanceNumber(action->instance));
        out << "\nEA\n";
        return;
    }
    out << "AC ";
    writer.writeTextRef(action);
    out.put(' ');
    writer.writeNumber(instanceNumber(action->instance));
    out.put('\n');
}

void writeLoopStart(TraceWriter& writer, const TDFLoopStart* start) {
    TraceOutput& out = writer.stream();
    writer.writeLink(start);
    writer.writeStyle(start, staticBlock(start->instance));
    writer.selectInstance(start->instance);
    writer.stamp(start->time);
    out << "LS ";
    out.writeUnsigned(start->iterations);
    out.put('\n');
}

void writeLoopEnd(TraceWriter& writer, const TDFLoopEnd* end) {
    writer.writeLink(end);
    writer.writeStyle(end, staticBlock(end->instance));
    writer.selectInstance(end->instance);
    writer.stamp(end->time);
    writer.stream() << "LE\n";
}

void writeThreadInfo(TraceWriter& writer, const TDFThreadInfo* info) {
    if (!info->thread)
        return;
    // The thread states are those of the selected block's configuration.
    writer.ensureBlock(info->block);
    TraceOutput& out = writer.stream();
    writer.stamp(info->time);
    out << "TI ";
    writer.writeNumber(static_cast<uint32_t>(info->thread->threadId));
    out.put(' ');
    writer.writeNumber(static_cast<uint32_t>(info->stateId));
    out.put(' ');
    writer.writeNumber(static_cast<uint32_t>(info->priority));
    if (!info->text().isNull()) {
        out.put(' ');
        writer.writeQuoted(info->text());
    }
    out.put('\n');
}

// A trigger start or stop takes the current lifeline.
void writeTrigger(TraceWriter& writer, const TDFObject* trigger, TDFInstance* instance,
                  const char* statement) {
    writer.selectInstance(instance);
    writer.stamp(trigger->time);
    writer.stream() << statement;
}

} // namespace

namespace {

// The first stamp of a message statement: its note's or glyph's, which come before it.
uint64_t messageStamp(const TDFMessage* message) {
    if (const TDFNote* note = message->note())
        return note->time;
    if (const TDFGlyph* glyph = message->glyph())
        return glyph->time;
    return message->time;
}

} // namespace

bool TraceWriter::firstStampTime(const TDFObject* object, uint64_t& time) {
    switch (object->kind) {
    case ObjectKind::Message: {
        const auto* message = static_cast<const TDFMessage*>(object);
        if (message->createdTarget)
            return false;
        time = messageStamp(message);
        return true;
    }
    case ObjectKind::MessageReturn: {
        const TDFGlyph* glyph = object->glyph();
        time = glyph ? glyph->time : object->time;
        return true;
    }
    case ObjectKind::Instance: {
        const auto* instance = static_cast<const TDFInstance*>(object);
        if (instance->creationMessage) {
            time = messageStamp(instance->creationMessage);
            return true;
        }
        time = instance->time;
        return instance->made().dbInstance != nullptr;
    }
    case ObjectKind::InstanceBinding:
        time = object->time;
        return static_cast<const TDFInstanceBinding*>(object)->stampsInstance;
    case ObjectKind::InstanceDelete: {
        const auto* deletion = static_cast<const TDFInstanceDelete*>(object);
        if (const TDFNote* note = deletion->note()) {
            time = note->time;
            return true;
        }
        time = deletion->time;
        return !deletion->messageReturn;
    }
    case ObjectKind::Note:
    case ObjectKind::Glyph: {
        const auto* decoration = static_cast<const TDFDecoration*>(object);
        time = object->time;
        return !decoration->attachedTo || decoration->attachedLifeline();
    }
    case ObjectKind::DefinitionBlock:
    case ObjectKind::NewTrace:
        return false;
    default:
        time = object->time;
        return true;
    }
}

void TraceWriter::writeObject(const TDFObject* object) {
    switch (object->kind) {
    case ObjectKind::Message:
        return writeMessage(*this, static_cast<const TDFMessage*>(object));
    case ObjectKind::MessageCall:
        return writeMessageCall(*this, static_cast<const TDFMessageCall*>(object));
    case ObjectKind::MessageReturn:
        return writeMessageReturn(*this, static_cast<const TDFMessageReturn*>(object));
    case ObjectKind::Instance:
        return writeInstance(*this, static_cast<const TDFInstance*>(object));
    case ObjectKind::InstanceBinding:
        return writeInstanceBinding(*this, static_cast<const TDFInstanceBinding*>(object));
    case ObjectKind::InstanceDelete:
        return writeInstanceDelete(*this, static_cast<const TDFInstanceDelete*>(object));
    case ObjectKind::InstanceDeleteAll:
        return writeInstanceDeleteAll(*this, static_cast<const TDFInstanceDeleteAll*>(object));
    case ObjectKind::Note:
        return writeLifelineNote(*this, static_cast<const TDFNote*>(object));
    case ObjectKind::Glyph:
        return writeLifelineGlyph(*this, static_cast<const TDFGlyph*>(object));
    case ObjectKind::Synchronisation:
        return writeSynchronisation(*this, static_cast<const TDFSynchronisation*>(object));
    case ObjectKind::Action:
        return writeAction(*this, static_cast<const TDFAction*>(object));
    case ObjectKind::LoopStart:
        return writeLoopStart(*this, static_cast<const TDFLoopStart*>(object));
    case ObjectKind::LoopEnd:
        return writeLoopEnd(*this, static_cast<const TDFLoopEnd*>(object));
    case ObjectKind::ThreadInfo:
        return writeThreadInfo(*this, static_cast<const TDFThreadInfo*>(object));
    case ObjectKind::TriggerStart:
        return writeTrigger(*this, object, static_cast<const TDFTriggerStart*>(object)->instance,
                            "GA\n");
    case ObjectKind::TriggerStop:
        return writeTrigger(*this, object, static_cast<const TDFTriggerStop*>(object)->instance,
                            "GS\n");
    case ObjectKind::ExternalTrigger:
        stamp(object->time);
        stream_ << "ET\n";
        return;
    default:
        return; // definition blocks, new-trace markers
    }
}
