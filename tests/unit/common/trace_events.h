// The events of a trace that glyphs and actions belong to, one line each, with the loop
// statements of the trace expanded: what must come back when a written trace is read again.
//
// Messages and returns are named by their models and lifeline numbers, with the glyph they
// carry; glyphs on a lifeline or on none and actions stand as events of their own. Times, heap
// sizes and message texts are left out, since a folded trace keeps those of one iteration
// only. A glyph's literal after its static text is left out too: it is not written.
#pragma once

#include "trace_dump.h"

#include "config.h"
#include "definitions.h"
#include "objects.h"
#include "textobjects.h"

#include <string>
#include <utility>
#include <vector>

namespace traceevents {

inline std::string lifeline(const TDFInstance* instance) {
    return instance ? "i" + std::to_string(instance->instanceId) : "none";
}

inline std::string message(const TDFMessage* m) {
    if (!m)
        return "none";
    std::string text = "m";
    if (m->model && m->model->block)
        text += std::to_string(m->model->block->idAt(0)) + "." + std::to_string(m->model->id);
    return text + " " + lifeline(m->source) + ">" + lifeline(m->target);
}

inline std::string textOf(const TDFTextObject* object) {
    return object->dbText ? "tx" + std::to_string(object->dbText->id)
                          : tracedump::quoted(object->text());
}

// The glyph as written, and whether it points back to what carries it.
inline std::string glyph(const TDFGlyph* g, const TDFObject* owner) {
    std::string text =
        " GL " + (g->glyphModel ? std::to_string(g->glyphModel->id) : "none") + " " + textOf(g);
    if (!g->link().isNull())
        text += " link=" + tracedump::quoted(g->link());
    if (g->attachedTo != owner)
        text += " misattached";
    return text;
}

// Objects is any sequence of TDFObject pointers: the reader's list, or a vector.
template <typename Objects> std::vector<std::string> events(const Objects& objects) {
    std::vector<std::string> out;
    std::vector<std::pair<size_t, unsigned>> open; // first event and iterations of each loop
    for (const TDFObject* object : objects) {
        switch (object->kind) {
        case ObjectKind::LoopStart:
            open.emplace_back(out.size(), object->toLoopStart()->iterations);
            break;
        case ObjectKind::LoopEnd: {
            if (open.empty())
                break;
            const auto [first, iterations] = open.back();
            open.pop_back();
            const size_t end = out.size();
            if (iterations == 0)
                out.resize(first);
            out.reserve(first + (end - first) * iterations);
            for (unsigned i = 1; i < iterations; ++i)
                for (size_t k = first; k < end; ++k)
                    out.push_back(out[k]);
            break;
        }
        case ObjectKind::Message: {
            const TDFMessage* m = object->toMessage();
            out.push_back("ME " + message(m) + (m->glyph() ? glyph(m->glyph(), m) : ""));
            break;
        }
        case ObjectKind::MessageReturn: {
            const TDFMessageReturn* r = object->toMessageReturn();
            out.push_back("MR " + message(r->message) + (r->glyph() ? glyph(r->glyph(), r) : ""));
            break;
        }
        case ObjectKind::Glyph: {
            const TDFGlyph* g = object->toGlyph();
            // A glyph on a message or return is shown with it.
            if (g->attachedTo && !g->attachedTo->toInstance())
                break;
            out.push_back("on " + lifeline(g->attachedTo ? g->attachedTo->toInstance() : nullptr) +
                          glyph(g, g->attachedTo));
            break;
        }
        case ObjectKind::Action: {
            const TDFAction* a = object->toAction();
            out.push_back("AC " + textOf(a) + " on " + lifeline(a->instance));
            break;
        }
        default:
            break;
        }
    }
    return out;
}

} // namespace traceevents
