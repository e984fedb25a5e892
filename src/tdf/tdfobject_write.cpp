// How each trace class writes itself as dynamic trace statements.
//
// All write operations sit together here, next to the writer they drive, so that the output
// format can be read in one place. The output is compact: an object writes its own style and
// link but not what the definition supplies, and a block or lifeline selection only where it
// changes. What a statement reads from the reader's state (the current lifeline, the selected
// block, the running thread) the output gives it again: every object selects what its
// statement depends on, and thread statements are written as they were read, so that returns
// find the same messages. The classes not listed write nothing: the base object, definition
// blocks and new-trace markers.
//
// A decoration is read as pending and taken by the statement that follows it, so a message or
// return writes its glyph itself, between the selection of its sender and its own link and
// style: the glyph statement takes the pending link and clears the pending style. A glyph on
// a lifeline writes itself with the current-instance statement that attaches it, as a note
// does.
#include "style.h"
#include "tdf_db.h"
#include "tdfobject.h"
#include "tdftext.h"
#include "tdfthread.h"
#include "tdfwrt.h"
#include "traceoutput.h"

namespace {

// The block that declared a lifeline's static instance; null for a modeless one.
TDFDefinitionBlock* staticBlock(const TDFInstance* instance) {
    return instance && instance->dbInstance ? instance->dbInstance->block : nullptr;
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

} // namespace

void TDFObject::write(TDFWriter&) {}

void TDFMessage::write(TDFWriter& writer) {
    if (target && target->creationMessage == this)
        return;
    writeStatement(writer);
}

void TDFMessage::writeStatement(TDFWriter& writer) {
    TDFDefinitionBlock* block = modelBlock(this);
    TraceOutput& out = writer.stream();
    writer.selectInstance(source);
    writer.writeNote(note(), block);
    writer.writeGlyph(glyph(), block);
    writer.writeLink(this);
    // The message of a call takes its style from the call statement (see there).
    if (!call())
        writer.writeStyle(this, block);
    writer.selectBlock(block);
    out << "ME ";
    writer.writeNumber(modelNumber(this));
    out.put(' ');
    writer.writeNumber(instanceNumber(target));
    if (const TDFMessageCall* call = this->call()) {
        out.put(' ');
        out.writeUnsigned(static_cast<uint32_t>(call->callId));
    }
    if (!text().isNull()) {
        out.put(' ');
        writer.writeQuoted(text());
    }
    out.put('\n');
    writer.setCurrentInstance(target);
}

void TDFMessageCall::write(TDFWriter& writer) {
    const TDFDBMessage* model = message ? message->model : nullptr;
    TraceOutput& out = writer.stream();
    if (model)
        writer.selectBlock(model->block);
    // The call statement gives its message the pending style; the message statement that
    // completes the call clears the pending style unused.
    // A call statement without a sender takes the current lifeline, and a sender number of 0
    // reads as none given: a call without sender is written on no current lifeline.
    if (message && !message->source)
        writer.selectInstance(nullptr);
    if (message)
        writer.writeStyle(message, model ? model->block : nullptr);
    out << "MC ";
    out.writeUnsigned(static_cast<uint32_t>(callId));
    if (model) {
        out.put(' ');
        out.writeUnsigned(static_cast<uint32_t>(model->id));
    }
    if (message && message->source != writer.currentInstance()) {
        out.put(' ');
        writer.writeNumber(instanceNumber(message->source));
    }
    out.put('\n');
}

void TDFMessageReturn::write(TDFWriter& writer) {
    TDFDefinitionBlock* block = modelBlock(message);
    TraceOutput& out = writer.stream();
    // A deletion naming this return takes its time.
    if (writer.writesDeletionTimes() && deletion())
        writer.writeTime(time);
    writer.writeGlyph(glyph(), block);
    writer.writeLink(this);
    writer.writeStyle(this, block);
    if (!message) {
        out << "MR\n";
        writer.setCurrentInstance(nullptr);
        return;
    }
    writer.selectBlock(block);
    // As it was read: in a loop body, the later iterations search again as the first did.
    if (namesModel) {
        out << "MR ";
        writer.writeNumber(modelNumber(message));
        out.put('\n');
    } else {
        out << "MR\n";
    }
    writer.setCurrentInstance(message->source, !sourceHidden);
}

namespace {

// "NI static dynamic [name]" with the link and style the statement takes.
void writeBinding(TDFWriter& writer, const TDFDBInstance* dbInstance, int instanceId,
                  const QString* name, const QString& link, const Style* style) {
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

} // namespace

void TDFInstance::write(TDFWriter& writer) {
    if (creationMessage)
        creationMessage->writeStatement(writer);
    // As the lifeline was made; later binding statements write themselves.
    const TDFDBInstance* madeAs = laterBinding ? laterBinding->previousDbInstance : dbInstance;
    if (madeAs) {
        const bool madeNamed = laterBinding ? laterBinding->previousNamed : named;
        const QString madeText = laterBinding ? laterBinding->previousText : text();
        writeBinding(writer, madeAs, instanceId, madeNamed ? &madeText : nullptr,
                     laterBinding ? laterBinding->previousLink : link(),
                     laterBinding ? laterBinding->previousStyle : style());
    }
    writer.setCurrentInstance(this);
}

void TDFInstanceBinding::write(TDFWriter& writer) {
    if (!instance || !dbInstance)
        return;
    writeBinding(writer, dbInstance, instance->instanceId, text().isNull() ? nullptr : &text(),
                 link(), style());
    writer.setCurrentInstance(instance);
}

void TDFInstanceDelete::write(TDFWriter& writer) {
    const TDFMessage* destructor = messageReturn ? messageReturn->message : nullptr;
    TDFDefinitionBlock* block = messageReturn ? modelBlock(destructor) : staticBlock(instance);
    TraceOutput& out = writer.stream();
    if (writer.writesDeletionTimes() && !messageReturn)
        writer.writeTime(time);
    // The deletion takes the note pending before it.
    writer.writeNote(note(), block);
    writer.writeStyle(this, block);
    if (messageReturn)
        writer.selectBlock(block);
    out << "DI ";
    writer.writeNumber(instanceNumber(instance));
    if (messageReturn) {
        out.put(' ');
        out.writeUnsigned(modelNumber(destructor));
    }
    out.put('\n');
    // Reading the deletion clears the current lifeline when it is the deleted one; the writer
    // follows, or a later message from that lifeline would leave out its selection.
    if (instance == writer.currentInstance())
        writer.setCurrentInstance(nullptr);
}

void TDFInstanceDeleteAll::write(TDFWriter& writer) {
    if (writer.writesDeletionTimes())
        writer.writeTime(time);
    writer.writeStyle(this, nullptr);
    writer.stream() << "DA\n";
    writer.setCurrentInstance(nullptr);
}

void TDFNote::write(TDFWriter& writer) {
    // A message or deletion writes its own note.
    if (attachedTo && !attachedTo->toInstance())
        return;
    TDFInstance* instance = attachedTo ? attachedTo->toInstance() : nullptr;
    TraceOutput& out = writer.stream();
    if (dbText)
        writer.selectBlock(dbText->block);
    writer.writeLink(this);
    writer.writeStyle(this, staticBlock(instance));
    out << "NO ";
    writer.writeTextRef(this);
    // Always written: the current-instance statement is what attaches the note when read.
    out << "\nCI ";
    writer.writeNumber(instanceNumber(instance));
    out.put('\n');
    writer.setCurrentInstance(instance);
}

void TDFGlyph::write(TDFWriter& writer) {
    // The message or return it decorates writes it.
    if (attachedTo && !attachedTo->toInstance())
        return;
    TDFInstance* instance = attachedTo ? attachedTo->toInstance() : nullptr;
    if (!writer.writeGlyph(this, staticBlock(instance)))
        return;
    // Always written: the current-instance statement is what attaches the glyph when read.
    TraceOutput& out = writer.stream();
    out << "CI ";
    writer.writeNumber(instanceNumber(instance));
    out.put('\n');
    writer.setCurrentInstance(instance);
}

void TDFSynchronisation::write(TDFWriter& writer) {
    TraceOutput& out = writer.stream();
    if (allLifelines) {
        // Read again as it was: which lifelines it takes in depends on the lifelines alive,
        // on the configuration of the selected block (the world actor) and, when the clock
        // went back, on the times of deletions.
        if (writer.writesDeletionTimes())
            writer.writeTime(time);
        if (block)
            writer.ensureBlock(block);
        else
            writer.deselectBlock();
        if (dbText)
            writer.selectBlock(dbText->block);
        writer.writeLink(this);
        writer.writeStyle(this, block);
        out << "SA ";
        writer.writeTextRef(this);
        out.put('\n');
        return;
    }
    if (dbText)
        writer.selectBlock(dbText->block);
    writer.writeLink(this);
    writer.writeStyle(this,
                      instances && !instances->empty() ? staticBlock(instances->front()) : nullptr);
    out << "SY ";
    writer.writeTextRef(this);
    if (instances) {
        for (size_t i = 0; i < instances->size(); ++i) {
            out.put(' ');
            // The number read names the same lifeline, or none, again.
            writer.writeNumber(numbers && i < numbers->size() ? (*numbers)[i]
                                                              : instanceNumber((*instances)[i]));
        }
    }
    out.put('\n');
}

void TDFAction::write(TDFWriter& writer) {
    TraceOutput& out = writer.stream();
    if (dbText)
        writer.selectBlock(dbText->block);
    writer.writeLink(this);
    writer.writeStyle(this, staticBlock(instance));
    if (!dbText && effectiveText().isEmpty()) {
        // An action statement reads an empty text as none and takes the number after it for
        // a static text; an action block keeps the empty text.
        out << "BA \"\" ";
        writer.writeNumber(instanceNumber(instance));
        out << "\nEA\n";
        return;
    }
    out << "AC ";
    writer.writeTextRef(this);
    out.put(' ');
    writer.writeNumber(instanceNumber(instance));
    out.put('\n');
}

void TDFLoopStart::write(TDFWriter& writer) {
    TraceOutput& out = writer.stream();
    writer.writeLink(this);
    writer.writeStyle(this, staticBlock(instance));
    writer.selectInstance(instance);
    out << "LS ";
    out.writeUnsigned(iterations);
    out.put('\n');
}

void TDFLoopEnd::write(TDFWriter& writer) {
    writer.writeLink(this);
    writer.writeStyle(this, staticBlock(instance));
    writer.selectInstance(instance);
    writer.stream() << "LE\n";
}

void TDFThreadInfo::write(TDFWriter& writer) {
    if (!thread)
        return;
    // The thread states are those of the selected block's configuration.
    writer.ensureBlock(block);
    TraceOutput& out = writer.stream();
    out << "TI ";
    writer.writeNumber(static_cast<uint32_t>(thread->threadId));
    out.put(' ');
    writer.writeNumber(static_cast<uint32_t>(stateId));
    out.put(' ');
    writer.writeNumber(static_cast<uint32_t>(priority));
    if (!text().isNull()) {
        out.put(' ');
        writer.writeQuoted(text());
    }
    out.put('\n');
}

void TDFTriggerStart::write(TDFWriter& writer) {
    // The statement takes the current lifeline.
    writer.selectInstance(instance);
    writer.stream() << "GA\n";
}

void TDFTriggerStop::write(TDFWriter& writer) {
    writer.selectInstance(instance);
    writer.stream() << "GS\n";
}

void TDFExternalTrigger::write(TDFWriter& writer) {
    writer.stream() << "ET\n";
}
