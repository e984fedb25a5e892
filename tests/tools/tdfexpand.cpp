// tdfexpand: prints a dynamic trace as the plain sequence of its events, loops unrolled.
//
//   tdfexpand [--limit N] <file.tcf> <file.tsf>... <file.tdf>
//
// Reads the three kinds of input as tracomp does, then prints one line per event with every
// loop statement of the trace expanded: each body repeated its iteration count (a loop of 0
// iterations counts once, as the reader counts it, and so does a loop start never closed),
// nested loops within it too. Two traces that describe the same run, one folded and one
// written out in full, therefore print the same lines.
//
// A line holds what the run is made of: the kind, the style, the link, the attached note,
// and per kind the message model with its sender, receiver and thread (not its name, which
// folding may take from another repetition), the call a
// message completes, the message a return closes, the lifeline a deletion ends and the
// return of its destructor, the texts, the lifelines synchronised, the thread statements as
// they were given. Everything is named by what survives a rewrite of the trace
// (identification numbers of blocks, static and dynamic numbers, style numbers, texts) or by
// the position of an event in the unrolled sequence (@12), never by address. A lifeline
// number used again after a deletion names a new lifeline, so a reference carries its
// generation: i7.0, then i7.1.
//
// The reader decides once, for a loop body, who sends, which thread runs and which message a
// return closes; in the unrolled sequence each copy of a return is resolved again by the
// reader's rule (the newest open message of its thread and block, of its model when it named
// one), and each deletion's destructor return likewise. Where the two disagree on the first
// copy, the one the reader resolved, it did not read the loops before as their bodies
// repeated: that is reported with status 3.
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
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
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
    // Times its body is repeated.
    uint64_t repeats = 1;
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
            uint64_t repeats;
            uint64_t events;
        };
        std::vector<Open> open;
        uint64_t total = 0;
        auto add = [this, &open, &total](uint64_t events) {
            uint64_t& sum = open.empty() ? total : open.back().events;
            sum = saturatedSum(sum, events);
        };
        auto close = [this, &open, &add](size_t end, bool closed) {
            const Open loop = open.back();
            open.pop_back();
            const uint64_t repeats = closed ? loop.repeats : 1;
            const uint64_t events = saturatedProduct(repeats, loop.events);
            extents_[loop.start] = LoopExtent{end, repeats, events};
            add(events);
        };
        for (size_t i = 0; i < objects_.size(); ++i) {
            const TDFObject* object = objects_[i];
            if (object->kind == TDF_LOOP_START) {
                const uint64_t iterations = object->toLoopStart()->iterations;
                open.push_back(Open{i, iterations == 0 ? 1 : iterations, 0});
            } else if (object->kind == TDF_LOOP_END && !open.empty()) {
                close(i, true);
            } else if (object->kind != TDF_NEW_TRACE) {
                add(1);
            }
        }
        while (!open.empty())
            close(objects_.size(), false);
        return total;
    }

    // Hands every event of the unrolled trace to emit, in order; measure() first.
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
                frames.push_back(Frame{++position, extent.end, extent.repeats});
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

// Which message each copy of a return closes, and which return each deletion names, by the
// reader's rules applied to the unrolled sequence.
class Resolver {
public:
    // The position of the message a return at position closes; -1 for none.
    long long close(const TDFMessageReturn* messageReturn) {
        const TDFMessage* message = messageReturn->message;
        if (!message || !message->model)
            return -1;
        std::vector<Open>& stack = open_[{message->thread, message->model->block}];
        for (size_t i = stack.size(); i-- > 0;) {
            if (messageReturn->namesModel && stack[i].model != message->model->id)
                continue;
            const long long position = stack[i].position;
            stack.erase(stack.begin() + static_cast<long>(i));
            return position;
        }
        return -1;
    }
    void opened(const TDFMessage* message, long long position) {
        if (message->model)
            open_[{message->thread, message->model->block}].push_back(
                {position, message->model->id});
    }
    void returned(const TDFMessageReturn* messageReturn, long long position) {
        if (messageReturn->message && messageReturn->message->model)
            returns_[messageReturn->message->model->id].push_back(position);
    }
    // The newest return of the destructor's model not named by a deletion yet; -1 for none.
    long long destructorReturn(int model) {
        std::vector<long long>& candidates = returns_[model];
        if (candidates.empty())
            return -1;
        const long long position = candidates.back();
        candidates.pop_back();
        return position;
    }

private:
    struct Open {
        long long position;
        int model;
    };
    std::map<std::pair<const void*, const void*>, std::vector<Open>> open_;
    std::unordered_map<int, std::vector<long long>> returns_;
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

    // Describes the next event; false, with the reason in problem, where the reader resolved
    // the event otherwise than its position in the unrolled trace says.
    bool event(std::string& out, const TDFObject* object) {
        const long long position = static_cast<long long>(objects_.size());
        objects_.push_back(object);
        out += kindName(object->kind);
        common(out, object);
        bool agrees = true;
        switch (object->kind) {
        case TDF_MESSAGE: {
            const TDFMessage* message = object->toMessage();
            messageFields(out, message);
            if (const TDFMessageCall* call = message->call()) {
                out += " completes=";
                positionOf(out, call);
            }
            resolver_.opened(message, position);
            break;
        }
        case TDF_MESSAGE_CALL: {
            const TDFMessageCall* call = object->toMessageCall();
            out += " id=" + std::to_string(call->callId) + " message{";
            nestedMessage(out, call->message);
            out += '}';
            break;
        }
        case TDF_MESSAGE_RETURN: {
            const TDFMessageReturn* messageReturn = object->toMessageReturn();
            out += " message{";
            nestedMessage(out, messageReturn->message);
            out += "} closes=";
            const long long closed = resolver_.close(messageReturn);
            at(out, closed);
            // The reader resolved the return once, for its first copy; a later one may close a
            // message that an earlier iteration of its loop opened.
            const bool first = lastPosition_.find(object) == lastPosition_.end();
            agrees = closed >= 0 &&
                     (!first || objects_[static_cast<size_t>(closed)] == messageReturn->message);
            if (!agrees) {
                auto reader = lastPosition_.find(messageReturn->message);
                problem = "the return at @" + std::to_string(position) + " closes @" +
                          std::to_string(closed) + ", the reader the message last at @" +
                          (reader == lastPosition_.end() ? std::string("-")
                                                         : std::to_string(reader->second));
            }
            resolver_.returned(messageReturn, position);
            break;
        }
        case TDF_NOTE:
            out += " text=";
            quoted(out, object->toNote()->fullText());
            attachment(out, object->toNote()->attachedTo);
            break;
        case TDF_SYNCHRONISATION: {
            const TDFSynchronisation* synchronisation = object->toSynchronisation();
            out += " text=";
            quoted(out, synchronisation->effectiveText());
            out += " with=";
            references(out, synchronisation->instances.get());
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
            out += " name=";
            quoted(out, instance->text());
            if (instance->named)
                out += " named";
            break;
        }
        case TDF_INSTANCE_DELETE: {
            const TDFInstanceDelete* deletion = object->toInstanceDelete();
            out += ' ';
            reference(out, deletion->instance);
            if (deletion->messageReturn) {
                out += " destructor=";
                const TDFMessage* message = deletion->messageReturn->message;
                const long long named =
                    message && message->model ? resolver_.destructorReturn(message->model->id) : -1;
                at(out, named);
                // The reader resolved the deletion for its first copy.
                const bool first = lastPosition_.find(object) == lastPosition_.end();
                agrees = named >= 0 && (!first || objects_[static_cast<size_t>(named)] ==
                                                      deletion->messageReturn);
                if (!agrees)
                    problem = "the deletion at @" + std::to_string(position) +
                              " names another return than the reader's";
            }
            break;
        }
        case TDF_INSTANCE_DELETE_ALL: {
            const auto& deleted = object->toInstanceDeleteAll()->deletedInstances;
            out += " deletes=";
            references(out, deleted.get());
            break;
        }
        case TDF_GLYPH: {
            const TDFGlyph* glyph = object->toGlyph();
            out += " model=";
            out += glyph->glyphModel ? std::to_string(glyph->glyphModel->id) : std::string("-");
            out += " text=";
            quoted(out, glyph->fullText());
            attachment(out, glyph->attachedTo);
            break;
        }
        case TDF_THREAD_INFO: {
            const TDFThreadInfo* info = object->toThreadInfo();
            out += " thread=";
            out += info->thread ? std::to_string(info->thread->threadId) : std::string("-");
            out += " state=" + std::to_string(info->stateId);
            out += " priority=" + std::to_string(info->priority);
            if (!info->text().isNull()) {
                out += " name=";
                quoted(out, info->text());
            }
            if (info->thread)
                out += " colour=" + std::to_string(info->thread->colour);
            break;
        }
        case TDF_INSTANCE_BINDING: {
            const TDFInstanceBinding* binding = static_cast<const TDFInstanceBinding*>(object);
            out += ' ';
            reference(out, binding->instance);
            out += " static=";
            if (binding->dbInstance)
                staticObject(out, binding->dbInstance);
            else
                out += '-';
            out += " occurrence=" + std::to_string(binding->occurrence);
            break;
        }
        case TDF_TRIGGER_START:
            out += " on=";
            reference(out, static_cast<const TDFTriggerStart*>(object)->instance);
            break;
        case TDF_TRIGGER_STOP:
            out += " on=";
            reference(out, static_cast<const TDFTriggerStop*>(object)->instance);
            break;
        default:
            break;
        }
        out += '\n';
        lastPosition_[object] = position;
        return agrees;
    }

    std::string problem;

private:
    static const char* kindName(int kind) {
        static const char* const names[] = {
            "object",           "message", "call",   "return",    "instance",      "delete",
            "delete-all",       "note",    "glyph",  "sync",      "action",        "loop-start",
            "loop-end",         "block",   "thread", "new-trace", "trigger-start", "trigger-stop",
            "external-trigger", "binding"};
        return kind >= 0 && kind <= TDF_INSTANCE_BINDING ? names[kind] : "unknown";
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
        out += " thread=";
        out += message->thread ? std::to_string(message->thread->threadId) : std::string("-");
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

    // What a note or glyph decorates: a lifeline, or the newest copy of an object.
    void attachment(std::string& out, const TDFObject* attachedTo) {
        out += " on=";
        if (!attachedTo) {
            out += '-';
            return;
        }
        if (const TDFInstance* instance = attachedTo->toInstance()) {
            reference(out, instance);
            return;
        }
        positionOf(out, attachedTo);
    }

    void positionOf(std::string& out, const TDFObject* object) {
        auto found = lastPosition_.find(object);
        at(out, found == lastPosition_.end() ? -1 : found->second);
    }

    static void at(std::string& out, long long position) {
        if (position < 0) {
            out += '-';
            return;
        }
        out += '@';
        out += std::to_string(position);
    }

    void references(std::string& out, const std::vector<TDFInstance*>* instances) {
        out += '[';
        if (instances) {
            bool first = true;
            for (const TDFInstance* instance : *instances) {
                if (!first)
                    out += ',';
                first = false;
                reference(out, instance);
            }
        }
        out += ']';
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

    std::unordered_map<const TDFInstance*, int> generations_;
    // The event at each position, and the newest position of each object.
    std::vector<const TDFObject*> objects_;
    std::unordered_map<const TDFObject*, long long> lastPosition_;
    Resolver resolver_;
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
    bool agrees = true;
    auto flush = [&buffer, &written]() {
        written = written && std::fwrite(buffer.data(), 1, buffer.size(), stdout) == buffer.size();
        buffer.clear();
    };
    expander.expand([&](const TDFObject* object) {
        if (!describer.event(buffer, object) && agrees) {
            agrees = false;
            std::fprintf(stderr, "tdfexpand: %s: %s\n", files.tdfFile.constData(),
                         describer.problem.c_str());
        }
        if (buffer.size() >= 65536)
            flush();
    });
    flush();
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "tdfexpand: can't write the standard output\n");
        return 1;
    }
    return agrees ? 0 : 3;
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
