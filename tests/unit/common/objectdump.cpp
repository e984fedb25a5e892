// The line of a trace object (objectdump.h): one function per part of the line, each field
// written in one place for both forms.
#include "objectdump.h"

#include "config.h"
#include "definitions.h"
#include "objects.h"
#include "style.h"
#include "textobjects.h"
#include "thread.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace objectdump {

void Names::closed(std::string& out, const TDFMessageReturn* messageReturn) {
    reference(out, messageReturn->message);
}

void Names::destructor(std::string& out, const TDFInstanceDelete* deletion) {
    reference(out, deletion->messageReturn);
}

const TDFInstanceDelete* Names::deletionOf(const TDFMessageReturn*) {
    return nullptr;
}

// Lifelines are told apart first, since a caller names them in another way than objects with a
// position. The call needs this-> because the parameter hides the method of the same name.
void Names::reference(std::string& out, const TDFObject* object) {
    if (!object)
        out += "null";
    else if (const TDFInstance* instance = object->toInstance())
        lifeline(out, instance);
    else
        this->object(out, object);
}

// Null and empty stay distinct: null gives the bare word, an empty text gives two quotes. Escaping
// can go byte by byte because in UTF-8 the bytes of a multibyte character are all 0x80 or above
// and never look like a quote or backslash. The text a"b becomes "a\"b".
void quoted(std::string& out, const QString& text) {
    if (text.isNull()) {
        out += "null";
        return;
    }
    out += '"';
    const QByteArray bytes = text.toUtf8();
    for (char c : bytes) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

namespace {

const char* kindName(ObjectKind objectKind) {
    const int kind = static_cast<int>(objectKind);
    // Indexed by the value of ObjectKind, so the order must follow the enumeration. A new kind
    // needs its name at the matching place, and the bound below has to move if it comes after
    // InstanceBinding.
    static const char* const names[] = {
        "object",   "message",      "call",        "return",          "instance",
        "delete",   "deleteAll",    "note",        "glyph",           "sync",
        "action",   "loopStart",    "loopEnd",     "block",           "threadInfo",
        "newTrace", "triggerStart", "triggerStop", "externalTrigger", "binding"};
    return kind >= 0 && kind <= static_cast<int>(ObjectKind::InstanceBinding) ? names[kind] : "?";
}

// Writes one line in either form: line puts the kind, then fields puts the common fields and those
// of the kind. It keeps references to the output and the Names, which must outlive it. writeLine
// makes a new one for each line, so the brace depth starts at 0.
class LineWriter {
public:
    LineWriter(std::string& out, Form form, Names& names) : out_(out), form_(form), names_(names) {}

    void line(const TDFObject* object) {
        out_ += kindName(object->kind);
        fields(object);
    }

private:
    bool read() const { return form_ == Form::Read; }

    void name(const char* field) {
        out_ += ' ';
        out_ += field;
        out_ += '=';
    }
    void number(const char* field, unsigned long long value) {
        name(field);
        out_ += std::to_string(value);
    }
    void signedNumber(const char* field, long long value) {
        name(field);
        out_ += std::to_string(value);
    }
    // A null text drops the whole field, while an empty one is shown as a pair of quotes, so the
    // two can be told apart in a dump.
    void text(const char* field, const QString& value) {
        if (value.isNull())
            return;
        name(field);
        quoted(out_, value);
    }
    // A flag is a bare word without a value; when it is not set nothing is written, so its absence
    // means false.
    void flag(const char* word, bool set) {
        if (!set)
            return;
        out_ += ' ';
        out_ += word;
    }
    // The null check stands here because Names is promised never to get a null pointer; its
    // lifeline override may dereference the instance at once.
    void lifeline(const TDFInstance* instance) {
        if (instance)
            names_.lifeline(out_, instance);
        else
            out_ += "null";
    }
    void lifeline(const char* field, const TDFInstance* instance) {
        name(field);
        lifeline(instance);
    }
    // A missing definition reads "none", where a missing object or lifeline reads "null". Callers
    // that want the field left out instead test the pointer first.
    void definition(const char* field, const TDFDBObject* definition) {
        name(field);
        if (definition)
            names_.definition(out_, definition);
        else
            out_ += "none";
    }
    // A list that was never made and an empty one look the same, " []". Blanks stand only between
    // entries: two lifelines named i1 and i2 give " [i1 i2]".
    void lifelines(const std::vector<TDFInstance*>* instances) {
        out_ += " [";
        if (instances) {
            for (size_t i = 0; i < instances->size(); ++i) {
                if (i)
                    out_ += ' ';
                lifeline((*instances)[i]);
            }
        }
        out_ += ']';
    }

    // A reference to another object by its place; inside braces there is none to name.
    void reference(const char* field, const TDFObject* object) {
        if (nested_ > 0)
            return;
        name(field);
        names_.reference(out_, object);
    }
    // An object that comes later, by its place in the read form, in braces in the run form.
    void later(const char* field, const TDFObject* object) {
        if (read()) {
            reference(field, object);
            return;
        }
        name(field);
        inBraces(object);
    }
    // Writes the fields of object without its kind. Only the run form gets here, since later and
    // messageReturn both deal with the read form first. Fields of ' text="x" style=2' become
    // '{text="x" style=2}', and an object without fields gives '{}'.
    void inBraces(const TDFObject* object) {
        if (!object) {
            out_ += "null";
            return;
        }
        out_ += '{';
        // A depth and not a flag, because braces nest: a call holds its message, which may hold a
        // note. When the note closes, the message still counts as inside.
        ++nested_;
        // An offset stays valid when the string grows and moves its storage, which a pointer or
        // iterator would not.
        const size_t start = out_.size();
        fields(object);
        --nested_;
        // The fields begin with a blank, which the brace stands for.
        if (out_.size() > start)
            out_.erase(start, 1);
        out_ += '}';
    }

    // The text the form shows: the own text as read; as run the text as shown, where a note's
    // or glyph's joins its static text and literal, and a thread statement's is the name it
    // gave (its thread's name is a field of its own).
    QString shownText(const TDFObject* object) const {
        if (read())
            return object->text();
        switch (object->kind) {
        // The null string makes text leave the field out altogether.
        case ObjectKind::Message:
            return QString();
        case ObjectKind::Note:
            return object->toNote()->fullText();
        case ObjectKind::Glyph:
            return object->toGlyph()->fullText();
        case ObjectKind::ThreadInfo:
            return object->text();
        default:
            return object->effectiveText();
        }
    }

    // Serves both the whole line and the contents of braces, so a case that names a position must
    // go through reference or test nested_ itself. Each case uses the conversion that belongs to
    // its kind without checking the result for null; the two have to match. Kinds that reach the
    // default show the common fields only.
    void fields(const TDFObject* object) {
        common(object);
        switch (object->kind) {
        case ObjectKind::Instance:
            instance(object->toInstance());
            break;
        case ObjectKind::InstanceBinding:
            // The kind tested by the switch is what makes this cast valid.
            binding(static_cast<const TDFInstanceBinding*>(object));
            break;
        case ObjectKind::Message:
            message(object->toMessage());
            break;
        case ObjectKind::MessageCall:
            call(object->toMessageCall());
            break;
        case ObjectKind::MessageReturn:
            messageReturn(object->toMessageReturn());
            break;
        case ObjectKind::InstanceDelete: {
            const TDFInstanceDelete* deletion = object->toInstanceDelete();
            out_ += ' ';
            lifeline(deletion->instance);
            // A position has no meaning inside braces, and this field does not pass through
            // reference, so the depth is tested here. The name is asked of Names, where a caller
            // may put another return than the stored one.
            if (deletion->messageReturn && nested_ == 0) {
                name("return");
                names_.destructor(out_, deletion);
            }
            break;
        }
        case ObjectKind::InstanceDeleteAll:
            // The list may be missing; lifelines takes the null pointer as an empty list.
            lifelines(object->toInstanceDeleteAll()->deletedInstances.get());
            break;
        case ObjectKind::Note:
            staticText(object->toNote());
            // The way back to the owner is a reference, not a second use of later: the owner
            // already shows its note in braces in the run form, and braces in both directions
            // would never end.
            reference("on", object->toNote()->attachedTo);
            break;
        case ObjectKind::Glyph: {
            const TDFGlyph* glyph = object->toGlyph();
            name("model");
            // The number is written directly rather than through Names, so it looks the same for
            // every caller.
            out_ += glyph->glyphModel ? std::to_string(glyph->glyphModel->id) : "none";
            staticText(glyph);
            reference("on", glyph->attachedTo);
            break;
        }
        case ObjectKind::Action:
            staticText(object->toAction());
            lifeline("on", object->toAction()->instance);
            break;
        case ObjectKind::Synchronisation:
            staticText(object->toSynchronisation());
            lifelines(object->toSynchronisation()->instances.get());
            break;
        case ObjectKind::LoopStart: {
            const TDFLoopStart* start = object->toLoopStart();
            // The iteration count has no field name; it follows the common fields as a bare
            // number, like the number of a call.
            out_ += ' ' + std::to_string(start->iterations);
            signedNumber("number", start->loopNumber);
            name("path");
            out_ += start->loopPath.toStdString();
            lifeline("on", start->instance);
            reference("first", start->firstObject);
            reference("end", start->loopEnd);
            break;
        }
        case ObjectKind::LoopEnd: {
            const TDFLoopEnd* end = object->toLoopEnd();
            lifeline("on", end->instance);
            reference("start", end->loopStart);
            reference("last", end->lastObject);
            break;
        }
        case ObjectKind::ThreadInfo:
            threadInfo(object->toThreadInfo());
            break;
        case ObjectKind::TriggerStart:
            lifeline("on", object->toTriggerStart()->instance);
            break;
        case ObjectKind::TriggerStop:
            lifeline("on", object->toTriggerStop()->instance);
            break;
        default:
            break;
        }
    }

    // The order of these fields is part of the format, as expected strings compare the whole line.
    // The read form takes the object's own text, style and link, the run form the effective ones;
    // a style is shown by its number.
    void common(const TDFObject* object) {
        text("text", shownText(object));
        if (const Style* style = read() ? object->style() : object->effectiveStyle())
            signedNumber("style", style->id);
        text("link", read() ? object->link() : object->effectiveLink());
        if (const TDFNote* note = object->note())
            later("note", note);
        if (const TDFGlyph* glyph = object->glyph())
            later("glyph", glyph);
        // Zero counts as not given, so a stored time or heap size of 0 leaves no trace in the
        // line.
        if (read() && object->time)
            number("t", object->time);
        if (read() && object->heapSize)
            number("heap", object->heapSize);
    }

    // Only the read form gives the number of the static text. In the run form a note or glyph
    // already carries its words in the shown text.
    void staticText(const TDFTextObject* object) {
        if (read() && object->dbText)
            definition("dbText", object->dbText);
    }

    void instance(const TDFInstance* instance) {
        out_ += ' ';
        lifeline(instance);
        if (instance->dbInstance)
            definition("db", instance->dbInstance);
        signedNumber("occ", instance->occurrence);
        flag("named", instance->named);
        // Both links name objects by position and are left out when not set, so a lifeline without
        // a deletion has no "deleted" field at all.
        if (read() && instance->deletion)
            reference("deleted", instance->deletion);
        if (read() && instance->creationMessage)
            reference("createdBy", instance->creationMessage);
    }

    // Number of occurrence and static instance come from the binding itself, not from the lifeline
    // it names. The fields have the names they have on an instance, so both lines read alike.
    void binding(const TDFInstanceBinding* binding) {
        out_ += ' ';
        lifeline(binding->instance);
        if (binding->dbInstance)
            definition("db", binding->dbInstance);
        signedNumber("occ", binding->occurrence);
    }

    void message(const TDFMessage* message) {
        definition("model", message->model);
        lifeline("from", message->source);
        lifeline("to", message->target);
        if (message->call())
            reference("call", message->call());
        // The word is the reverse of the stored state: a message still pending has no "complete".
        flag("complete", !message->pending);
        // A return comes after its message, so only the read form can point ahead to it.
        if (read() && message->messageReturn)
            reference("return", message->messageReturn);
        if (message->thread)
            signedNumber("thread", message->thread->threadId);
        flag("creates", !read() && message->createdTarget);
    }

    // A call without a message ends after its number. Otherwise model and sender are taken from
    // the message and shown on the call too, and the message follows as a position or in braces,
    // depending on the form.
    void call(const TDFMessageCall* call) {
        out_ += ' ' + std::to_string(call->callId);
        if (!call->message)
            return;
        definition("model", call->message->model);
        lifeline("from", call->message->source);
        later("message", call->message);
    }

    void messageReturn(const TDFMessageReturn* messageReturn) {
        // Inside braces the field is dropped together with its name, since closed would write a
        // position there.
        if (nested_ == 0) {
            name("of");
            names_.closed(out_, messageReturn);
        }
        if (read()) {
            // The deletion is looked up through Names; with the default, which finds none, the
            // field does not appear.
            if (const TDFInstanceDelete* deletion = names_.deletionOf(messageReturn))
                reference("deletion", deletion);
            return;
        }
        name("message");
        // A return without a message still shows the field, as "message=null", because inBraces
        // handles the null pointer.
        inBraces(messageReturn->message);
    }

    // The name is the effective text and stands beside the common text field, which holds the
    // statement's own. Without a thread the line says "thread=none" and has no colour, while state
    // and priority are shown in either case.
    void threadInfo(const TDFThreadInfo* info) {
        name("thread");
        out_ += info->thread ? std::to_string(info->thread->threadId) : "none";
        signedNumber("state", info->stateId);
        signedNumber("priority", info->priority);
        text("name", info->effectiveText());
        if (info->thread)
            signedNumber("colour", info->thread->colour);
    }

    std::string& out_;
    Form form_;
    Names& names_;
    // How deep inside braces the fields being written stand.
    int nested_ = 0;
};

} // namespace

void writeLine(std::string& out, const TDFObject* object, Form form, Names& names) {
    LineWriter(out, form, names).line(object);
}

} // namespace objectdump
