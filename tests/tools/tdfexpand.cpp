// tdfexpand: prints a dynamic trace as the plain sequence of its events, loops unrolled.
//
//   tdfexpand [--limit N] <file.tcf> <file.tsf>... <file.tdf>
//
// Reads the three kinds of input as tracomp does, then prints one line per event with every
// loop statement of the trace expanded: each body repeated its iteration count, nested loops
// within it too; a loop start never closed runs to the end of the trace. Two traces that
// describe the same run, one folded and one written out in full, therefore print the same
// lines. A line holds what decides whether two events count as the same: the kind, the style,
// the link, the attached note, and per kind the message model with its sender and receiver,
// the texts, the synchronised lifelines, the lifeline of an action. Everything is named by
// what survives a rewrite of the trace (identification numbers of blocks, static and dynamic
// numbers, style numbers, texts), never by address. A lifeline number used again after a
// deletion names a new lifeline, so a reference carries its generation: i7.0, then i7.1.
//
// The number of events is computed before anything is printed; a trace that would unroll to
// more than the limit (10 million by default) is refused with status 2, since a single loop
// statement can ask for billions. The new-trace statement that heads a folded trace is no
// event. Reading errors end the run with status 1.
//
// Loops nest as deep as the trace says, so both passes walk with explicit stacks.
#include "exit.h"
#include "style.h"
#include "tdf_db.h"
#include "tdfloader.h"
#include "tdfobject.h"
#include "tdftext.h"
#include "tdfthread.h"
#include "traceinput.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint64_t defaultLimit = 10000000;

int usage() {
    std::fprintf(stderr, "usage: tdfexpand [--limit N] <file.tcf> <file.tsf>... <file.tdf>\n");
    return 2;
}

bool endsWith(const std::string& word, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return word.size() > length && word.compare(word.size() - length, length, suffix) == 0;
}

// Where each loop start of the trace ends and how many events it unrolls to.
struct LoopExtent {
    // Index of its loop end, or the size of the trace when it is never closed.
    size_t end = 0;
    // Events of the whole loop, saturated at limit + 1.
    uint64_t events = 0;
};

class Expander {
public:
    Expander(const ChunkedList<TDFObject*>& objects, uint64_t limit)
        : objects_(objects), limit_(limit) {}

    // Measures every loop; the events of the whole trace, saturated at limit + 1.
    uint64_t measure() {
        struct Open {
            size_t start;
            uint64_t iterations;
            uint64_t events;
        };
        std::vector<Open> open;
        uint64_t total = 0;
        auto add = [this, &open, &total](uint64_t events) {
            uint64_t& sum = open.empty() ? total : open.back().events;
            sum = saturatedSum(sum, events);
        };
        auto close = [this, &open, &add](size_t end) {
            const Open loop = open.back();
            open.pop_back();
            const uint64_t events = saturatedProduct(loop.iterations, loop.events);
            extents_[loop.start] = LoopExtent{end, events};
            add(events);
        };
        for (size_t i = 0; i < objects_.size(); ++i) {
            const TDFObject* object = objects_[i];
            if (object->kind == TDF_LOOP_START)
                open.push_back(Open{i, object->toLoopStart()->iterations, 0});
            else if (object->kind == TDF_LOOP_END && !open.empty())
                close(i);
            else if (object->kind != TDF_NEW_TRACE)
                add(1);
        }
        while (!open.empty())
            close(objects_.size());
        return total;
    }

    // Prints the unrolled trace through emit; measure() first.
    template <typename Emit> void expand(Emit emit) {
        struct Frame {
            size_t bodyStart;
            size_t end;
            uint64_t left;
        };
        std::vector<Frame> frames;
        const size_t size = objects_.size();
        size_t position = 0;
        for (;;) {
            if (!frames.empty() && position == frames.back().end) {
                Frame& frame = frames.back();
                if (--frame.left > 0) {
                    position = frame.bodyStart;
                    continue;
                }
                position = frame.end < size ? frame.end + 1 : size;
                frames.pop_back();
                continue;
            }
            if (position == size)
                return;
            const TDFObject* object = objects_[position];
            if (object->kind == TDF_LOOP_START) {
                const LoopExtent& extent = extents_.at(position);
                if (extent.events == 0)
                    position = extent.end < size ? extent.end + 1 : size;
                else
                    frames.push_back(
                        Frame{++position, extent.end, object->toLoopStart()->iterations});
                continue;
            }
            // A loop end closes a frame above; one here matched no loop start. A new trace is
            // always the first object, the mark of a trace that began afresh, and no event.
            if (object->kind != TDF_NEW_TRACE)
                emit(object);
            ++position;
        }
    }

private:
    uint64_t saturatedSum(uint64_t a, uint64_t b) const {
        const uint64_t cap = limit_ + 1;
        return a >= cap || b >= cap - a ? cap : a + b;
    }
    uint64_t saturatedProduct(uint64_t a, uint64_t b) const {
        const uint64_t cap = limit_ + 1;
        if (a == 0 || b == 0)
            return 0;
        return a >= cap || b >= cap || a > cap / b ? cap : std::min(cap, a * b);
    }

    const ChunkedList<TDFObject*>& objects_;
    uint64_t limit_;
    std::unordered_map<size_t, LoopExtent> extents_;
};

// The canonical text of events.
class Describer {
public:
    explicit Describer(const ChunkedList<TDFObject*>& objects) {
        // Generations follow the order in which the lifelines entered the trace.
        std::unordered_map<int, int> created;
        for (const TDFObject* object : objects) {
            if (const TDFInstance* instance = object->toInstance())
                generations_.emplace(instance, created[instance->instanceId]++);
        }
    }

    void event(std::string& out, const TDFObject* object) {
        out += kindName(object->kind);
        common(out, object);
        switch (object->kind) {
        case TDF_MESSAGE:
            messageFields(out, object->toMessage());
            break;
        case TDF_MESSAGE_CALL:
            out += " message{";
            nestedMessage(out, object->toMessageCall()->message);
            out += '}';
            break;
        case TDF_MESSAGE_RETURN:
            out += " message{";
            nestedMessage(out, object->toMessageReturn()->message);
            out += '}';
            break;
        case TDF_NOTE:
            out += " text=";
            quoted(out, object->toNote()->fullText());
            break;
        case TDF_SYNCHRONISATION: {
            const TDFSynchronisation* synchronisation = object->toSynchronisation();
            out += " text=";
            quoted(out, synchronisation->effectiveText());
            out += " with=[";
            if (synchronisation->instances) {
                bool first = true;
                for (const TDFInstance* instance : *synchronisation->instances) {
                    if (!first)
                        out += ',';
                    first = false;
                    reference(out, instance);
                }
            }
            out += ']';
            break;
        }
        case TDF_ACTION:
            out += " text=";
            quoted(out, object->effectiveText());
            out += " on=";
            reference(out, object->toAction()->instance);
            break;
        case TDF_INSTANCE: {
            const TDFInstance* instance = object->toInstance();
            out += ' ';
            reference(out, instance);
            out += " static=";
            if (instance->dbInstance)
                staticObject(out, instance->dbInstance);
            else
                out += '-';
            break;
        }
        case TDF_INSTANCE_DELETE:
            out += ' ';
            reference(out, object->toInstanceDelete()->instance);
            break;
        case TDF_GLYPH: {
            const TDFGlyph* glyph = object->toGlyph();
            out += " model=";
            out += glyph->glyphModel ? std::to_string(glyph->glyphModel->id) : std::string("-");
            out += " text=";
            quoted(out, glyph->fullText());
            break;
        }
        case TDF_THREAD_INFO: {
            const TDFThreadInfo* info = object->toThreadInfo();
            out += " thread=";
            out += info->thread ? std::to_string(info->thread->threadId) : std::string("-");
            out += " state=" + std::to_string(info->stateId);
            break;
        }
        default:
            break;
        }
        out += '\n';
    }

private:
    static const char* kindName(int kind) {
        static const char* const names[] = {
            "object",    "message",       "call",         "return",          "instance",
            "delete",    "delete-all",    "note",         "glyph",           "sync",
            "action",    "loop-start",    "loop-end",     "block",           "thread",
            "new-trace", "trigger-start", "trigger-stop", "external-trigger"};
        return kind >= 0 && kind <= TDF_EXTERNAL_TRIGGER ? names[kind] : "unknown";
    }

    // Style, link and note: what every kind compares.
    void common(std::string& out, const TDFObject* object) {
        out += " style=";
        if (const Style* style = object->effectiveStyle())
            out += std::to_string(style->id);
        else
            out += '-';
        out += " link=";
        const QString link = object->effectiveLink();
        if (link.isNull())
            out += '-';
        else
            quoted(out, link);
        if (const TDFNote* note = object->note()) {
            out += " note{";
            common(out, note);
            out += " text=";
            quoted(out, note->fullText());
            out += '}';
        }
    }

    void messageFields(std::string& out, const TDFMessage* message) {
        out += " model=";
        if (message->model)
            staticObject(out, message->model);
        else
            out += '-';
        out += " from=";
        reference(out, message->source);
        out += " to=";
        reference(out, message->target);
        // The message that made its receiver's lifeline.
        if (message->target && message->target->creationMessage == message)
            out += " creates";
    }

    // The message of a call or a return, compared in full.
    void nestedMessage(std::string& out, const TDFMessage* message) {
        if (!message) {
            out += '-';
            return;
        }
        out += "message";
        common(out, message);
        messageFields(out, message);
    }

    void reference(std::string& out, const TDFInstance* instance) {
        if (!instance) {
            out += '0';
            return;
        }
        out += 'i';
        out += std::to_string(instance->instanceId);
        out += '.';
        auto found = generations_.find(instance);
        // A lifeline outside the trace (none is expected) gets a generation of its own.
        if (found == generations_.end())
            found =
                generations_.emplace(instance, -1 - static_cast<int>(generations_.size())).first;
        out += std::to_string(found->second);
    }

    static void block(std::string& out, const TDFDefinitionBlock* block) {
        out += 'b';
        if (!block)
            return;
        for (size_t i = 0; i < block->ids.size(); ++i) {
            if (i)
                out += '.';
            out += std::to_string(block->ids[i]);
        }
    }

    static void staticObject(std::string& out, const TDFDBObject* object) {
        block(out, object->block);
        out += ':';
        out += std::to_string(object->id);
    }

    static void quoted(std::string& out, const QString& text) {
        out += '"';
        const QByteArray bytes = text.toUtf8();
        for (char c : bytes) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }

    std::unordered_map<const TDFInstance*, int> generations_;
};

int expandMain(int argc, char** argv) {
    uint64_t limit = defaultLimit;
    TraceInputFiles files;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--limit" && i + 1 < argc) {
            char* end = nullptr;
            limit = std::strtoull(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0')
                return usage();
        } else if (endsWith(word, ".tcf") && files.tcfFile.isNull()) {
            files.tcfFile = QByteArray(argv[i]);
        } else if (endsWith(word, ".tsf")) {
            files.tsfFiles.emplace_back(argv[i]);
        } else if (endsWith(word, ".tdf") && files.tdfFile.isNull()) {
            files.tdfFile = QByteArray(argv[i]);
        } else {
            return usage();
        }
    }
    if (files.tcfFile.isNull() || files.tsfFiles.empty() || files.tdfFile.isNull())
        return usage();

    TraceInput input(files);
    input.read();
    const ChunkedList<TDFObject*>& objects = input.reader().objects();

    Expander expander(objects, limit);
    const uint64_t events = expander.measure();
    if (events > limit) {
        std::fprintf(stderr, "tdfexpand: the loops of %s unroll to more than %llu events\n",
                     files.tdfFile.constData(), static_cast<unsigned long long>(limit));
        return 2;
    }

    Describer describer(objects);
    std::string buffer;
    bool written = true;
    auto flush = [&buffer, &written]() {
        written = written && std::fwrite(buffer.data(), 1, buffer.size(), stdout) == buffer.size();
        buffer.clear();
    };
    expander.expand([&](const TDFObject* object) {
        describer.event(buffer, object);
        if (buffer.size() >= 65536)
            flush();
    });
    flush();
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "tdfexpand: can't write the standard output\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        return expandMain(argc, argv);
    } catch (const RunExit& exit) {
        return exit.status;
    }
}
