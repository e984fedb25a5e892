// The unrolled events of a trace (expansion.h): a pass that measures every loop, a pass that
// walks the trace with a stack of loop frames, and a description of each event with the
// reader's rules replayed on the unrolled sequence.
#include "expansion.h"

#include "definitions.h"
#include "looptimes.h"
#include "objectdump.h"
#include "objects.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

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
            if (object->kind == ObjectKind::LoopStart) {
                const uint64_t iterations = object->toLoopStart()->iterations;
                open.push_back(Open{i, iterations == 0 ? 1 : iterations, 0});
            } else if (object->kind == ObjectKind::LoopEnd && !open.empty()) {
                close(i, true);
            } else if (object->kind != ObjectKind::NewTrace) {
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
            if (object->kind == ObjectKind::LoopStart) {
                const LoopExtent& extent = extents_.at(position);
                // A body of no events is not walked: it may stand for billions of iterations.
                if (extent.events == 0) {
                    position = extent.end < size ? extent.end + 1 : size;
                    continue;
                }
                frames.push_back(Frame{++position, extent.end, extent.repeats});
                continue;
            }
            // A loop end closes a frame above; one here matched no loop start. A new trace is
            // always the first object, the mark of a trace that began afresh, and no event.
            if (object->kind != ObjectKind::NewTrace)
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

// The events in the canonical text of objectdump.h, run form, naming what they point to as
// the unrolled sequence has it.
class Describer : private objectdump::Names {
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
        // The reader resolved a return or a deletion once, for its first copy; a later copy
        // may close a message that an earlier iteration of its loop opened.
        const bool first = lastPosition_.find(object) == lastPosition_.end();
        bool agrees = true;
        if (const TDFMessageReturn* messageReturn = object->toMessageReturn()) {
            resolved_ = resolver_.close(messageReturn);
            agrees = resolved_ >= 0 &&
                     (!first || objects_[static_cast<size_t>(resolved_)] == messageReturn->message);
            if (!agrees) {
                auto reader = lastPosition_.find(messageReturn->message);
                problem = "the return at @" + std::to_string(position) + " closes @" +
                          std::to_string(resolved_) + ", the reader the message last at @" +
                          (reader == lastPosition_.end() ? std::string("-")
                                                         : std::to_string(reader->second));
            }
        } else if (const TDFInstanceDelete* deletion = object->toInstanceDelete()) {
            if (deletion->messageReturn) {
                const TDFMessage* message = deletion->messageReturn->message;
                resolved_ =
                    message && message->model ? resolver_.destructorReturn(message->model->id) : -1;
                // A later copy may find none: the return the first one named was the last of
                // its model, which a deletion may well miss.
                agrees = first ? resolved_ >= 0 && objects_[static_cast<size_t>(resolved_)] ==
                                                       deletion->messageReturn
                               : true;
                if (!agrees)
                    problem = "the deletion at @" + std::to_string(position) +
                              " names another return than the reader's";
            }
        }
        objectdump::writeLine(out, object, objectdump::Form::Run, *this);
        out += '\n';
        if (const TDFMessage* message = object->toMessage())
            resolver_.opened(message, position);
        else if (const TDFMessageReturn* messageReturn = object->toMessageReturn())
            resolver_.returned(messageReturn, position);
        lastPosition_[object] = position;
        return agrees;
    }

    std::string problem;

private:
    // An object by its newest position; a note or glyph decorates the newest copy of what it
    // is attached to.
    void object(std::string& out, const TDFObject* object) override {
        auto found = lastPosition_.find(object);
        at(out, found == lastPosition_.end() ? -1 : found->second);
    }

    // A lifeline number used again after a deletion names a new lifeline: the reference
    // carries its generation.
    void lifeline(std::string& out, const TDFInstance* instance) override {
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

    // By the identification of its block, which a rewrite keeps, and its number.
    void definition(std::string& out, const TDFDBObject* definition) override {
        out += 'b';
        if (const TDFDefinitionBlock* block = definition->block) {
            for (size_t i = 0; i < block->ids.size(); ++i) {
                if (i)
                    out += '.';
                out += std::to_string(block->ids[i]);
            }
        }
        out += ':';
        out += std::to_string(definition->id);
    }

    // What the reader's rule finds in the unrolled sequence, resolved before the line.
    void closed(std::string& out, const TDFMessageReturn*) override { at(out, resolved_); }
    void destructor(std::string& out, const TDFInstanceDelete*) override { at(out, resolved_); }

    static void at(std::string& out, long long position) {
        if (position < 0) {
            out += '?';
            return;
        }
        out += '@';
        out += std::to_string(position);
    }

    std::unordered_map<const TDFInstance*, int> generations_;
    // The event at each position, and the newest position of each object.
    std::vector<const TDFObject*> objects_;
    std::unordered_map<const TDFObject*, long long> lastPosition_;
    Resolver resolver_;
    // The position the return or deletion being described resolves to.
    long long resolved_ = -1;
};

} // namespace

Expansion expandTrace(const ChunkedList<TDFObject*>& objects, uint64_t limit,
                      const std::function<void(const std::string&)>& sink, bool times) {
    Expansion result;
    Expander expander(objects, limit);
    result.events = expander.measure();
    if (result.events > limit) {
        result.tooLarge = true;
        return result;
    }
    Describer describer(objects);
    std::string buffer;
    expander.expand([&](const TDFObject* object) {
        if (!describer.event(buffer, object) && result.problem.empty())
            result.problem = describer.problem;
        if (times && !buffer.empty() && buffer.back() == '\n') {
            buffer.pop_back();
            buffer += " time=" + std::to_string(object->time) +
                      " heap=" + std::to_string(object->heapSize) + "\n";
        }
        if (buffer.size() >= 65536) {
            sink(buffer);
            buffer.clear();
        }
    });
    if (!buffer.empty())
        sink(buffer);
    return result;
}

std::vector<uint64_t> eventTimes(const ChunkedList<TDFObject*>& objects, uint64_t limit) {
    Expander expander(objects, limit);
    std::vector<uint64_t> times;
    if (expander.measure() > limit)
        return times;
    expander.expand([&times](const TDFObject* object) { times.push_back(object->time); });
    return times;
}

namespace {

// Walks a folded trace as the expander does, counting events, and gathers for each loop start
// the durations of its iterations from the times of the events they stand for.
class LoopTimesCheck {
public:
    LoopTimesCheck(const ChunkedList<TDFObject*>& objects, const std::vector<uint64_t>& times)
        : objects_(objects), times_(times), ends_(objects.size(), objects.size()) {
        std::vector<size_t> open;
        for (size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->kind == ObjectKind::LoopStart) {
                open.push_back(i);
            } else if (objects[i]->kind == ObjectKind::LoopEnd && !open.empty()) {
                ends_[open.back()] = i;
                open.pop_back();
            }
        }
    }

    std::string run(uint64_t& checked) {
        walk(0, objects_.size(), 0);
        if (!problem_.empty())
            return problem_;
        if (event_ != times_.size())
            return "the folded trace unrolls to " + std::to_string(event_) +
                   " events, the input to " + std::to_string(times_.size());
        checked = 0;
        for (const auto& entry : gathered_) {
            const TDFLoopStart* start = static_cast<const TDFLoopStart*>(objects_[entry.first]);
            if (start->times.isNull())
                continue;
            LoopTimes written;
            const QByteArray& line = start->times;
            if (!parseLoopTimes(line.constData(), line.constData() + line.size(), written))
                return "line " + std::to_string(entry.first) + ": unreadable OT time line";
            const Gathered& g = entry.second;
            const IterationTimes& a = written.iterations;
            const IterationTimes& b = g.iterations;
            const bool same = written.first == g.start && written.total() == g.total &&
                              a.count == b.count && a.sum == b.sum && a.squares == b.squares &&
                              a.min == b.min && a.max == b.max && a.slowest == b.slowest;
            if (!same) {
                LoopTimes expected;
                expected.first = g.start;
                expected.last = g.start;
                expected.otherTotal = g.total;
                expected.iterations = b;
                return "loop start at object " + std::to_string(entry.first) + ": written " +
                       formatLoopTimes(written) + ", the input gives " + formatLoopTimes(expected);
            }
            ++checked;
        }
        return std::string();
    }

private:
    struct Gathered {
        bool started = false;
        uint64_t start = 0;
        __int128 total = 0;
        IterationTimes iterations;
    };

    // The objects from begin to end, loops unrolled; outside every loop (depth 0) an event
    // read back has its own time, and a loop's start and end statements the times of its first
    // and last event.
    void walk(size_t begin, size_t end, int depth) {
        for (size_t i = begin; i < end && problem_.empty(); ++i) {
            const TDFObject* object = objects_[i];
            if (object->kind == ObjectKind::NewTrace || object->kind == ObjectKind::LoopEnd)
                continue;
            if (object->kind != ObjectKind::LoopStart) {
                if (event_ >= times_.size()) {
                    problem_ = "the folded trace unrolls to more events than the input";
                    return;
                }
                if (depth == 0 && object->time != times_[event_]) {
                    problem_ = "event " + std::to_string(event_) + " outside loops reads back at " +
                               std::to_string(object->time) + ", not at " +
                               std::to_string(times_[event_]);
                    return;
                }
                ++event_;
                continue;
            }
            const size_t loopEnd = ends_[i];
            const bool closed = loopEnd < objects_.size();
            const unsigned iterations = object->toLoopStart()->iterations;
            const uint64_t repeats = closed && iterations > 0 ? iterations : 1;
            Gathered& g = gathered_[i];
            const uint64_t executionFirst = event_;
            for (uint64_t k = 0; k < repeats && problem_.empty(); ++k) {
                const uint64_t first = event_;
                walk(i + 1, loopEnd, depth + 1);
                if (event_ == first)
                    break;
                g.iterations.add(static_cast<int64_t>(times_[event_ - 1] - times_[first]));
            }
            if (event_ > executionFirst) {
                if (!g.started) {
                    g.started = true;
                    g.start = times_[executionFirst];
                }
                g.total += static_cast<int64_t>(times_[event_ - 1] - times_[executionFirst]);
                const TDFLoopStart* start = object->toLoopStart();
                if (depth == 0 && !start->times.isNull() &&
                    (start->time != times_[executionFirst] ||
                     (closed && objects_[loopEnd]->time != times_[event_ - 1]))) {
                    problem_ = "the loop start at object " + std::to_string(i) +
                               " and its end read back at " + std::to_string(start->time) +
                               " and " + std::to_string(closed ? objects_[loopEnd]->time : 0) +
                               ", its events are at " + std::to_string(times_[executionFirst]) +
                               " and " + std::to_string(times_[event_ - 1]);
                    return;
                }
            }
            i = loopEnd;
        }
    }

    const ChunkedList<TDFObject*>& objects_;
    const std::vector<uint64_t>& times_;
    std::vector<size_t> ends_;
    std::map<size_t, Gathered> gathered_;
    uint64_t event_ = 0;
    std::string problem_;
};

} // namespace

std::string checkLoopTimes(const ChunkedList<TDFObject*>& objects,
                           const std::vector<uint64_t>& times, uint64_t& loops) {
    loops = 0;
    return LoopTimesCheck(objects, times).run(loops);
}
