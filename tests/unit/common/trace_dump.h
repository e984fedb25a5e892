// A canonical text form of what the reader built, and a fixture that feeds it from strings.
//
// Each trace object is one line: its kind, then only the fields that differ from their initial
// values. Instances are named by their dynamic number (i7), other objects by their position in
// the trace (#3), so that one expected string shows the whole trace and its links.
#pragma once

#include "config.h"
#include "definitions.h"
#include "diagnostics.h"
#include "objects.h"
#include "reader.h"
#include "resourcefile.h"
#include "textobjects.h"
#include "thread.h"

#include <QString>

#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace tracedump {

inline std::string quoted(const QString& text) {
    if (text.isNull())
        return "null";
    return "\"" + text.toStdString() + "\"";
}

class Dumper {
public:
    explicit Dumper(const TraceReader& loader) : loader_(loader) {
        for (size_t i = 0; i < loader.objects().size(); ++i)
            positions_[loader.objects()[i]] = static_cast<int>(i);
    }

    std::string trace() const {
        std::string text;
        for (TDFObject* object : loader_.objects())
            text += object ? line(object) + "\n" : "null\n";
        return text;
    }

    std::string ref(const TDFObject* object) const {
        if (!object)
            return "null";
        if (const TDFInstance* instance = object->toInstance())
            return "i" + std::to_string(instance->instanceId);
        auto found = positions_.find(object);
        return found == positions_.end() ? "?" : "#" + std::to_string(found->second);
    }

    std::string line(const TDFObject* object) const {
        std::ostringstream out;
        out << kindName(object->kind);
        common(out, object);
        switch (object->kind) {
        case ObjectKind::Instance: {
            const TDFInstance* i = object->toInstance();
            out << " " << i->instanceId;
            if (i->dbInstance)
                out << " db=" << i->dbInstance->id;
            out << " occ=" << i->occurrence;
            if (i->named)
                out << " named";
            if (i->deletion)
                out << " deleted=" << ref(i->deletion);
            if (i->creationMessage)
                out << " createdBy=" << ref(i->creationMessage);
            break;
        }
        case ObjectKind::InstanceBinding: {
            const auto* b = static_cast<const TDFInstanceBinding*>(object);
            out << " " << ref(b->instance);
            if (b->dbInstance)
                out << " db=" << b->dbInstance->id;
            out << " occ=" << b->occurrence;
            break;
        }
        case ObjectKind::Message: {
            const TDFMessage* m = object->toMessage();
            out << " model=" << (m->model ? std::to_string(m->model->id) : "none");
            out << " from=" << ref(m->source) << " to=" << ref(m->target);
            if (m->call())
                out << " call=" << ref(m->call());
            if (!m->pending)
                out << " complete";
            if (m->messageReturn)
                out << " return=" << ref(m->messageReturn);
            if (m->thread)
                out << " thread=" << m->thread->threadId;
            break;
        }
        case ObjectKind::MessageCall: {
            const TDFMessageCall* c = object->toMessageCall();
            out << " " << c->callId;
            if (c->message) {
                out << " model="
                    << (c->message->model ? std::to_string(c->message->model->id) : "none");
                out << " from=" << ref(c->message->source);
                out << " message=" << ref(c->message);
            }
            break;
        }
        case ObjectKind::MessageReturn: {
            const TDFMessageReturn* r = object->toMessageReturn();
            out << " of=" << ref(r->message);
            if (const TDFInstanceDelete* deletion = loader_.destructorDeletionOf(r))
                out << " deletion=" << ref(deletion);
            break;
        }
        case ObjectKind::InstanceDelete: {
            const TDFInstanceDelete* d = object->toInstanceDelete();
            out << " " << ref(d->instance);
            if (d->messageReturn)
                out << " return=" << ref(d->messageReturn);
            break;
        }
        case ObjectKind::InstanceDeleteAll: {
            const TDFInstanceDeleteAll* a = object->toInstanceDeleteAll();
            out << " [";
            if (a->deletedInstances) {
                for (size_t k = 0; k < a->deletedInstances->size(); ++k)
                    out << (k ? " " : "") << ref((*a->deletedInstances)[k]);
            }
            out << "]";
            break;
        }
        case ObjectKind::Note: {
            const TDFNote* n = object->toNote();
            textObject(out, n);
            out << " on=" << ref(n->attachedTo);
            break;
        }
        case ObjectKind::Glyph: {
            const TDFGlyph* g = object->toGlyph();
            out << " model=" << (g->glyphModel ? std::to_string(g->glyphModel->id) : "none");
            textObject(out, g);
            out << " on=" << ref(g->attachedTo);
            break;
        }
        case ObjectKind::Action: {
            const TDFAction* a = object->toAction();
            textObject(out, a);
            out << " on=" << ref(a->instance);
            break;
        }
        case ObjectKind::Synchronisation: {
            const TDFSynchronisation* s = object->toSynchronisation();
            textObject(out, s);
            out << " [";
            if (s->instances) {
                for (size_t k = 0; k < s->instances->size(); ++k)
                    out << (k ? " " : "") << ref((*s->instances)[k]);
            }
            out << "]";
            break;
        }
        case ObjectKind::LoopStart: {
            const TDFLoopStart* l = object->toLoopStart();
            out << " " << l->iterations << " number=" << l->loopNumber
                << " path=" << l->loopPath.toStdString() << " on=" << ref(l->instance)
                << " first=" << ref(l->firstObject) << " end=" << ref(l->loopEnd);
            break;
        }
        case ObjectKind::LoopEnd: {
            const TDFLoopEnd* l = object->toLoopEnd();
            out << " on=" << ref(l->instance) << " start=" << ref(l->loopStart)
                << " last=" << ref(l->lastObject);
            break;
        }
        case ObjectKind::ThreadInfo: {
            const TDFThreadInfo* t = object->toThreadInfo();
            out << " thread=" << (t->thread ? std::to_string(t->thread->threadId) : "none")
                << " state=" << t->stateId << " priority=" << t->priority;
            if (t->thread)
                out << " colour=" << t->thread->colour;
            break;
        }
        case ObjectKind::TriggerStart:
            out << " on=" << ref(object->toTriggerStart()->instance);
            break;
        case ObjectKind::TriggerStop:
            out << " on=" << ref(object->toTriggerStop()->instance);
            break;
        default:
            break;
        }
        return out.str();
    }

private:
    static const char* kindName(ObjectKind objectKind) {
        const int kind = static_cast<int>(objectKind);
        static const char* const names[] = {
            "object",   "message",      "call",        "return",          "instance",
            "delete",   "deleteAll",    "note",        "glyph",           "sync",
            "action",   "loopStart",    "loopEnd",     "block",           "threadInfo",
            "newTrace", "triggerStart", "triggerStop", "externalTrigger", "binding"};
        return kind >= 0 && kind <= static_cast<int>(ObjectKind::InstanceBinding) ? names[kind]
                                                                                  : "?";
    }

    void common(std::ostringstream& out, const TDFObject* object) const {
        if (object->kind != ObjectKind::ThreadInfo && !object->text().isNull())
            out << " text=" << quoted(object->text());
        if (object->kind == ObjectKind::ThreadInfo && !object->effectiveText().isNull())
            out << " name=" << quoted(object->effectiveText());
        if (object->style())
            out << " style=" << object->style()->id;
        if (!object->link().isNull())
            out << " link=" << quoted(object->link());
        if (object->note())
            out << " note=" << ref(object->note());
        if (object->glyph())
            out << " glyph=" << ref(object->glyph());
        if (object->time)
            out << " t=" << object->time;
        if (object->heapSize)
            out << " heap=" << object->heapSize;
    }

    void textObject(std::ostringstream& out, const TDFTextObject* object) const {
        if (object->dbText)
            out << " dbText=" << object->dbText->id;
    }

    const TraceReader& loader_;
    std::map<const TDFObject*, int> positions_;
};

// A reader on a configuration given as text, fed with lines from strings; collects the
// diagnostics it prints.
class ReaderFixture {
public:
    explicit ReaderFixture(const char* configText) : capture_(diagnostics_) {
        root_.reset(ResourceNode::readText(configText, "test.tcf"));
        configs_ = loadTcf(root_.get());
        loader_ = std::make_unique<TraceReader>(configs_.get());
    }

    // Feeds each line of text (separated by line feeds) to the reader.
    void feed(const std::string& text) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start || end < text.size())
                loader_->processLine(text.data() + start, text.data() + end);
            start = end + 1;
        }
    }

    std::string trace() const { return Dumper(*loader_).trace(); }
    std::string diagnostics() const { return diagnostics_.str(); }
    void clearDiagnostics() { diagnostics_.str(""); }
    TraceReader& loader() { return *loader_; }
    const TCFConfigList& configs() const { return *configs_; }

private:
    std::ostringstream diagnostics_;
    DiagnosticCapture capture_;
    ResourceTree root_;
    std::unique_ptr<TCFConfigList> configs_;
    std::unique_ptr<TraceReader> loader_;
};

} // namespace tracedump
