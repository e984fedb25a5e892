// Building the diagram of a window: one pass over its trace objects.
//
// Lifelines are numbered in the order they first appear; the world actor, when a
// synchronisation names it, comes first, and the lifelines already active when the window
// starts come next, outermost call first, so that the diagram opens on its call stack. A
// lifeline whose instance is created inside the window starts at that event; any other starts
// at the top. The builder keeps, per lifeline, the messages whose activations are open, so
// that a return closes the activation of its own message and the formats that only count
// activations stay balanced.
#include "diagram.h"

#include "config.h"
#include "definitions.h"
#include "looptimes.h"
#include "objects.h"
#include "style.h"
#include "textforms.h"
#include "textobjects.h"
#include "thread.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

// How far back a decoration looks for what it decorates: a glyph follows its message and the
// message's note.
constexpr int decorationReach = 4;

// The message's own text wins over the name of its model. With neither, the result is a null
// string, so callers that append to it must cope with an empty start.
QString messageLabel(const TDFMessage* message) {
    if (!message->text().isEmpty())
        return message->text();
    return message->model ? message->model->name : QString();
}

// An instance without text is shown by its number, for example "#7" for instanceId 7, so a
// lifeline built from it does not end up nameless.
QString instanceName(const TDFInstance* instance) {
    const QString& name = instance->text();
    return name.isEmpty() ? QStringLiteral("#%1").arg(instance->instanceId) : name;
}

// A time or duration with the trace's unit.
QString withUnit(const QString& value, const QString& unit) {
    return unit.isEmpty() ? value : value + QLatin1Char(' ') + unit;
}

// Works in 128 bits because QString::number has no overload that wide. The digits come out lowest
// first and are therefore prepended.
QString decimalText(__int128 value) {
    const bool negative = value < 0;
    // The smallest __int128 has no positive counterpart, so negating it directly would overflow.
    // Adding 1 before the negation and 1 again in the unsigned type avoids that: -5 becomes -(-4)
    // = 4, then 5.
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                           : static_cast<unsigned __int128>(value);
    QString digits;
    // The test comes after the first digit so that 0 yields "0" and not an empty string.
    do {
        digits.prepend(QLatin1Char(static_cast<char>('0' + static_cast<int>(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude != 0);
    return negative ? QLatin1Char('-') + digits : digits;
}

// "total 30 us, slowest #3: 10 us" for a loop whose start carries its durations.
QString loopTiming(const TDFLoopStart* loop, const QString& unit) {
    // Gives a null string when the loop carries no times, when they do not parse, or when they
    // cover no iteration. frameLabel then leaves out the timing part.
    LoopTimes times;
    const QByteArray& line = loop->times;
    if (line.isNull() || !parseLoopTimes(line.constData(), line.constData() + line.size(), times) ||
        times.iterations.count == 0)
        return QString();
    return QCoreApplication::translate("Naming", "total %1, slowest #%2: %3",
                                       "a loop's durations in a diagram: %1 from its first event "
                                       "to its last, %2 the number of its longest iteration, %3 "
                                       "how long that took; both with the time unit")
        .arg(withUnit(decimalText(times.total()), unit), QString::number(times.iterations.slowest),
             withUnit(decimalText(times.iterations.max), unit));
}

// Whether the events outside loops in the window have times that differ.
bool windowHasTime(const ChunkedList<TDFObject*>& objects, const TraceWindow& window) {
    // Depth counts the loops open at the current object. It starts at 0 even when the window
    // begins inside a loop, so events before that loop's end count as outside loops.
    int depth = 0;
    bool seen = false;
    uint64_t first = 0;
    for (size_t i = window.first; i < window.end; ++i) {
        const TDFObject* object = objects[i];
        if (object->kind == ObjectKind::LoopStart)
            ++depth;
        else if (object->kind == ObjectKind::LoopEnd && depth > 0)
            --depth;
        // A loop's start has already raised depth here and so is skipped with the loop's body. Its
        // end has lowered depth again and needs the explicit test. Definition blocks and new
        // traces are left out as well.
        if (depth > 0 || object->kind == ObjectKind::LoopEnd ||
            object->kind == ObjectKind::DefinitionBlock || object->kind == ObjectKind::NewTrace)
            continue;
        // Compares neighbours, which is enough because the scan stops at the first difference:
        // times 5, 5, 7 return true at the 7, while 5, 5, 5 run to the end and return false.
        if (seen && object->time != first)
            return true;
        seen = true;
        first = object->time;
    }
    return false;
}

// Holds the state of one pass over the window. Each handler turns a trace object into at most one
// event, adds the lifelines it needs on the way, and keeps the open activations and loop frames up
// to date for the handlers that follow. build() moves the diagram out, so a Builder serves for one
// call.
class Builder {
public:
    Builder(const TCFConfig* config, const ChunkedList<TDFObject*>& objects,
            const TraceWindow& window, const QString& timeUnit)
        : config_(config), objects_(objects), timeUnit_(timeUnit),
          timed_(windowHasTime(objects, window)) {
        diagram_.window = window;
        diagram_.lifelineStyle = defaultStyle(DefaultStyle::InstanceDesactivated);
        diagram_.activationStyle = defaultStyle(DefaultStyle::InstanceActivated);
    }

    // The order of the steps matters: creations and the world actor first, then the calls and
    // loops already open, then the window's own objects, and last the frames that are still open.
    Diagram build() {
        const TraceWindow& window = diagram_.window;
        // Must come before any lifeline is added: it gives the world actor index 0 when there is
        // one, and fills createdHere_, which existingParticipant consults.
        findCreationsAndWorld();
        const WindowStart start = scanBefore(objects_, window.first);
        for (const TDFMessage* message : start.openMessages)
            activateAtStart(message);
        // Loops entered before the window get a frame too, so that their ends inside the window
        // find a frame to close. loopStart pushes exactly one event, which makes back() that
        // loop's start.
        for (const TDFLoopStart* loop : start.openLoops) {
            loopStart(loop);
            diagram_.events.back().continued = true;
        }
        for (size_t i = window.first; i < window.end; ++i)
            add(objects_[i]);
        // Loops that run past the window's end receive an artificial end, marked open and without
        // an object, so that every LoopStart event has a matching LoopEnd.
        for (; openFrames_ > 0; --openFrames_) {
            DiagramEvent end(EventKind::LoopEnd);
            end.style = defaultStyle(DefaultStyle::LoopEnd);
            end.open = true;
            diagram_.events.push_back(end);
        }
        // threadNames_ is a sorted map, so the legend comes out in order of colour number.
        for (const auto& [colour, name] : threadNames_)
            diagram_.threads.push_back({colour, name});
        // diagram_ is a member, which a plain return would copy; the explicit move avoids copying
        // all events.
        return std::move(diagram_);
    }

private:
    // Returns null without a configuration, so the style of a lifeline or event can be null too.
    const Style* defaultStyle(DefaultStyle slot) const {
        return config_ ? config_->defaultStyle(slot) : nullptr;
    }
    const Style* resolve(const Style* own, DefaultStyle slot) const {
        return own ? own : defaultStyle(slot);
    }

    // The instances whose creation the window holds, and whether a synchronisation names the
    // world actor (which then takes the first place).
    void findCreationsAndWorld() {
        const TraceWindow& window = diagram_.window;
        bool world = false;
        for (size_t i = window.first; i < window.end; ++i) {
            const TDFObject* object = objects_[i];
            if (const TDFInstance* instance = object->toInstance()) {
                createdHere_.insert(instance);
            } else if (const TDFSynchronisation* sync = object->toSynchronisation()) {
                // A null entry in the instance list stands for the world actor. synchronisation()
                // reads it the same way and relies on worldIndex_ being set whenever such an entry
                // occurs.
                if (sync->instances && std::find(sync->instances->begin(), sync->instances->end(),
                                                 nullptr) != sync->instances->end())
                    world = true;
            }
        }
        if (!world)
            return;
        Participant actor;
        actor.world = true;
        actor.name = QCoreApplication::translate(
            "Naming", "World", "name of the lifeline that stands for the world actor in a diagram");
        actor.style = defaultStyle(DefaultStyle::World);
        // The world actor has no instance and is not entered in index_; worldIndex_ is the way to
        // reach it.
        worldIndex_ = addParticipant(actor);
    }

    // participants and active_ run in parallel and share their index, so lifelines must be added
    // here and nowhere else. The result is the position of the new entry in both.
    int addParticipant(const Participant& participant) {
        diagram_.participants.push_back(participant);
        active_.emplace_back();
        return static_cast<int>(diagram_.participants.size() - 1);
    }

    // The lifeline of an instance, added (from the top of the diagram) when it is new.
    int participant(const TDFInstance* instance) {
        // A missing instance gives noParticipant, which must not be used as an index into active_.
        if (!instance)
            return noParticipant;
        auto found = index_.find(instance);
        if (found != index_.end())
            return found->second;
        Participant lifeline;
        lifeline.instance = instance;
        lifeline.name = instanceName(instance);
        lifeline.style = resolve(instance->effectiveStyle(), DefaultStyle::InstanceTitle);
        const int index = addParticipant(lifeline);
        index_.emplace(instance, index);
        return index;
    }

    // A lifeline that the window creates later does not exist yet.
    int existingParticipant(const TDFInstance* instance) {
        // Without this test, a call made before its target's creation would put the target at the
        // top, and create() would then find it in index_ and skip the Create event.
        if (instance && createdHere_.count(instance) && !index_.count(instance))
            return noParticipant;
        return participant(instance);
    }

    // Threads that share a colour (the colours cycle) share its entry of the legend.
    int threadColour(const TDFThread* thread) {
        if (!thread)
            return -1;
        // insert reports true just the first time a thread is seen, so its name enters the legend
        // once. If threads "A" and "B" both have colour 3, the entry for 3 reads "A, B". A
        // nameless thread is listed by its number.
        if (seenThreads_.insert(thread).second) {
            QString& names = threadNames_[thread->colour];
            const QString name =
                thread->name.isEmpty() ? QString::number(thread->threadId) : thread->name;
            names = names.isEmpty() ? name : names + QStringLiteral(", ") + name;
        }
        return thread->colour;
    }

    // The returned index stays valid because events are only appended. Activations keep it to name
    // the event that opened them.
    int push(DiagramEvent event) {
        // Activations open at the window's start do not count as drawn, so an instance created
        // right after them still stands at the top.
        if (event.kind != EventKind::Activate)
            nothingDrawnYet_ = false;
        diagram_.events.push_back(std::move(event));
        return static_cast<int>(diagram_.events.size() - 1);
    }

    // The event, among the last few, that drew object; -1 when none did.
    int recentEvent(const TDFObject* object) const {
        // With 10 events and a reach of 4 this checks the indices 9, 8, 7 and 6, newest first, so
        // an older event of the same object is not found.
        const int last = static_cast<int>(diagram_.events.size()) - 1;
        for (int i = last; i >= 0 && i > last - decorationReach; --i)
            if (diagram_.events[i].object == object)
                return i;
        return -1;
    }

    // Opens the activation of a call that began before the window. Recording it in active_ lets
    // the call's return inside the window close it like any other.
    void activateAtStart(const TDFMessage* message) {
        DiagramEvent event(EventKind::Activate);
        event.to = participant(message->target);
        event.thread = threadColour(message->thread);
        event.style = diagram_.activationStyle;
        event.activates = true;
        event.object = message;
        const int index = push(event);
        active_[event.to].push_back({message, index});
    }

    // Sends each object to the handler for its kind. The handlers depend on trace order, since
    // each reads what earlier ones left in index_, active_ and openFrames_.
    void add(const TDFObject* object) {
        switch (object->kind) {
        case ObjectKind::Instance:
            return create(object->toInstance());
        case ObjectKind::Message:
            return message(object->toMessage());
        case ObjectKind::MessageCall:
            return call(object->toMessageCall());
        case ObjectKind::MessageReturn:
            return messageReturn(object->toMessageReturn());
        case ObjectKind::Note:
            return note(object->toNote());
        case ObjectKind::Glyph:
            return glyph(object->toGlyph());
        case ObjectKind::Action:
            return action(object->toAction());
        case ObjectKind::Synchronisation:
            return synchronisation(object->toSynchronisation());
        case ObjectKind::InstanceDelete:
            return deleteOne(object->toInstanceDelete());
        case ObjectKind::InstanceDeleteAll:
            return deleteAll(object->toInstanceDeleteAll());
        case ObjectKind::LoopStart:
            return loopStart(object->toLoopStart());
        case ObjectKind::LoopEnd:
            return loopEnd(object->toLoopEnd());
        default:
            // Thread switches colour the messages; time, triggers and new traces are not drawn.
            return;
        }
    }

    // Lifelines created before anything else is drawn stand at the top with the others.
    void create(const TDFInstance* instance) {
        // An earlier event of the window may already have brought this instance in, for example as
        // the source of a message. Its lifeline then starts at the top and the creation adds no
        // event.
        if (index_.count(instance))
            return;
        // Goes through participant() so that the lifeline is an ordinary one, without
        // createdInWindow and without a Create event.
        if (nothingDrawnYet_) {
            participant(instance);
            return;
        }
        Participant lifeline;
        lifeline.instance = instance;
        lifeline.name = instanceName(instance);
        lifeline.style = resolve(instance->effectiveStyle(), DefaultStyle::InstanceTitle);
        lifeline.createdInWindow = true;
        const int index = addParticipant(lifeline);
        index_.emplace(instance, index);
        DiagramEvent event(EventKind::Create);
        event.to = index;
        event.style = lifeline.style;
        event.object = instance;
        push(event);
    }

    // Draws the message and opens an activation on its target. With text "open", call number 12
    // and time 340 in us, the label reads "open #12 @340 us"; the time is missing where addTime
    // leaves it out.
    void message(const TDFMessage* message) {
        DiagramEvent event(EventKind::Message);
        event.from = participant(message->source);
        event.to = participant(message->target);
        event.text = messageLabel(message);
        if (message->call())
            event.text += QStringLiteral(" #%1").arg(message->call()->callId);
        addTime(event, message);
        event.style = resolve(message->effectiveStyle(), DefaultStyle::MessageBody);
        event.thread = threadColour(message->thread);
        // Without a target lifeline there is nothing to activate, and the index into active_ below
        // would be invalid.
        event.activates = event.to != noParticipant;
        event.object = message;
        const int index = push(event);
        if (event.activates)
            active_[event.to].push_back({message, index});
    }

    // Draws the call separately from the message it leads to. It opens no activation; that is left
    // to message(), so a call with both objects in the window is counted once.
    void call(const TDFMessageCall* call) {
        const TDFMessage* message = call->message;
        if (!message)
            return;
        DiagramEvent event(EventKind::Call);
        event.from = participant(message->source);
        // The arrow has an end lifeline only if the message itself is in the trace and its target
        // already exists at this point of the diagram.
        event.to = message->inTrace ? existingParticipant(message->target) : noParticipant;
        event.text = messageLabel(message) + QStringLiteral(" #%1").arg(call->callId);
        addTime(event, call);
        event.style = resolve(message->effectiveStyle(), DefaultStyle::MessageBody);
        event.object = call;
        push(event);
    }

    // Runs opposite to its message, from target back to source, and closes the activation which
    // that message opened.
    void messageReturn(const TDFMessageReturn* messageReturn) {
        const TDFMessage* message = messageReturn->message;
        if (!message)
            return;
        DiagramEvent event(EventKind::Return);
        event.from = participant(message->target);
        event.to = participant(message->source);
        event.text = messageLabel(message);
        event.style = resolve(messageReturn->effectiveStyle(), DefaultStyle::MessageReturn);
        event.object = messageReturn;
        if (event.from != noParticipant) {
            auto& open = active_[event.from];
            // Searches from the newest activation but matches by message, not by position. With A
            // and B open on a lifeline, a return of A closes A and leaves B open.
            auto found = std::find_if(open.rbegin(), open.rend(),
                                      [&](const Activation& a) { return a.message == message; });
            // A return whose activation is not open, for instance because a deletion has cleared
            // the lifeline, is still drawn but does not deactivate anything. This keeps
            // activations and deactivations balanced.
            if (found != open.rend()) {
                event.deactivates = true;
                event.opener = found->event;
                // erase needs a forward iterator, and base() of a reverse iterator points one
                // element further on. With A, B, C open and B found, found.base() is C, while
                // std::next(found).base() is B.
                open.erase(std::next(found).base());
            }
        }
        push(event);
    }

    // Places the note on the lifeline of what it decorates. A message's note goes to the target,
    // or to the source if there is no target, and takes the message note style in place of the
    // instance note style.
    void note(const TDFNote* note) {
        DiagramEvent event(EventKind::Note);
        DefaultStyle slot = DefaultStyle::InstanceNote;
        const TDFObject* decorated = note->attachedTo;
        if (!decorated) {
        } else if (const TDFMessage* message = decorated->toMessage()) {
            event.to = participant(message->target ? message->target : message->source);
            slot = DefaultStyle::MessageNote;
        } else if (const TDFInstance* instance = decorated->toInstance()) {
            event.to = participant(instance);
        } else if (const TDFInstanceDelete* deletion = decorated->toInstanceDelete()) {
            event.to = participant(deletion->instance);
        }
        // Attached only when the event just before drew the decorated object. A second note on the
        // same message follows the first note's event and so is not attached.
        event.attachedToPrevious =
            decorated && !diagram_.events.empty() && diagram_.events.back().object == decorated;
        event.text = note->effectiveText();
        event.style = resolve(note->effectiveStyle(), slot);
        event.object = note;
        push(event);
    }

    // Places the glyph where its decorated object ends: at a message's target, or its source if it
    // has none, and for a return at the source of the returned message, where the return arrives.
    void glyph(const TDFGlyph* glyph) {
        DiagramEvent event(EventKind::Glyph);
        const TDFObject* decorated = glyph->attachedTo;
        if (!decorated) {
        } else if (const TDFMessage* message = decorated->toMessage()) {
            event.to = participant(message->target ? message->target : message->source);
        } else if (const TDFMessageReturn* messageReturn = decorated->toMessageReturn()) {
            if (messageReturn->message)
                event.to = participant(messageReturn->message->source);
        } else if (const TDFInstance* instance = decorated->toInstance()) {
            event.to = participant(instance);
        }
        // Looks back further than a note does. With the message at event 7 and its note at 8, a
        // glyph pushed as event 9 still gets anchor 7, so attachedToPrevious here does not mean
        // the directly preceding event.
        event.anchor = decorated ? recentEvent(decorated) : -1;
        event.attachedToPrevious = event.anchor >= 0;
        event.text = glyph->effectiveText();
        // The text falls back to the model's name, and below the type falls back to CallFailed
        // when the glyph has no model.
        if (event.text.isEmpty() && glyph->glyphModel)
            event.text = glyph->glyphModel->name;
        event.glyphType = glyph->glyphModel ? glyph->glyphModel->glyphType : GlyphType::CallFailed;
        event.style = resolve(glyph->effectiveStyle(), DefaultStyle::MessageNote);
        event.object = glyph;
        push(event);
    }

    void action(const TDFAction* action) {
        DiagramEvent event(EventKind::Action);
        event.to = participant(action->instance);
        event.text = action->effectiveText();
        event.style = resolve(action->effectiveStyle(), DefaultStyle::Action);
        event.object = action;
        push(event);
    }

    void synchronisation(const TDFSynchronisation* sync) {
        DiagramEvent event(EventKind::Sync);
        if (sync->instances)
            for (const TDFInstance* instance : *sync->instances) {
                // Null selects the world actor's lifeline. The search that follows keeps an
                // instance listed twice from appearing twice, and the lifelines stay in the order
                // of the list.
                const int index = instance ? participant(instance) : worldIndex_;
                if (index != noParticipant &&
                    std::find(event.participants.begin(), event.participants.end(), index) ==
                        event.participants.end())
                    event.participants.push_back(index);
            }
        event.text = sync->effectiveText();
        event.style = resolve(sync->effectiveStyle(), DefaultStyle::Synchronisation);
        event.object = sync;
        push(event);
    }

    void deleteOne(const TDFInstanceDelete* deletion) {
        // A return keeps the first deletion that names it as its destructor's.
        const bool namesFirst =
            deletion->messageReturn && namedReturns_.insert(deletion->messageReturn).second;
        if (!deletion->instance)
            return;
        DiagramEvent event(EventKind::Delete);
        if (namesFirst)
            event.destructorReturn = deletion->messageReturn;
        const int index = participant(deletion->instance);
        event.participants.push_back(index);
        // Deletion ends whatever is still active on the lifeline. A return that follows finds no
        // open activation and is drawn without deactivating.
        active_[index].clear();
        event.style = resolve(deletion->effectiveStyle(), DefaultStyle::InstanceDelete);
        event.object = deletion;
        push(event);
    }

    // Only the lifelines the diagram already shows: a deletion of everything would otherwise
    // bring in every instance of the trace just to end it.
    void deleteAll(const TDFInstanceDeleteAll* deletion) {
        DiagramEvent event(EventKind::Delete);
        if (deletion->deletedInstances)
            for (const TDFInstance* instance : *deletion->deletedInstances) {
                // Uses find and not participant(), which would add a missing lifeline.
                auto found = index_.find(instance);
                if (found == index_.end())
                    continue;
                event.participants.push_back(found->second);
                active_[found->second].clear();
            }
        // When none of the deleted instances is shown, there is no lifeline to end and no event is
        // pushed.
        if (event.participants.empty())
            return;
        event.style = resolve(deletion->effectiveStyle(), DefaultStyle::InstanceDelete);
        event.object = deletion;
        push(event);
    }

    // Opens a frame, both for loops inside the window and for those build() replays from before
    // it. Each call raises openFrames_ by one, to be lowered by loopEnd or by the closing step of
    // build().
    void loopStart(const TDFLoopStart* loop) {
        DiagramEvent event(EventKind::LoopStart);
        event.text = loop->text();
        // Tests for null, not for empty: a text that is set but empty is kept, and loopLabel then
        // shows the count alone. Without a configuration the loop path serves as the name.
        if (event.text.isNull())
            event.text = config_
                             ? config_->loopName(loop->loopNumber, loop->loopPath, loop->iterations)
                             : loop->loopPath;
        event.iterations = loop->iterations;
        event.countInName = nameShowsCount(loop, event.text);
        event.timing = loopTiming(loop, timeUnit_);
        event.style = resolve(loop->effectiveStyle(), DefaultStyle::LoopStart);
        // Only places an empty frame; the loop's instance is not brought in for it.
        auto known = index_.find(loop->instance);
        event.to = known == index_.end() ? noParticipant : known->second;
        event.object = loop;
        push(event);
        ++openFrames_;
    }

    // Inside a loop an event stands for every iteration: only its loop's frame tells times.
    void addTime(DiagramEvent& event, const TDFObject* object) const {
        // openFrames_ also counts loops carried over from before the window, so their events get
        // no time either. Nothing is added when all times compared in the window are equal.
        if (!timed_ || openFrames_ > 0)
            return;
        const QString time = withUnit(QString::number(object->time), timeUnit_);
        event.text = event.text.isEmpty() ? QLatin1Char('@') + time
                                          : event.text + QStringLiteral(" @") + time;
    }

    // The name the configuration gives the loop depends on its count when the naming fills
    // the count in, as the built-in one does ("Loop1:16").
    bool nameShowsCount(const TDFLoopStart* loop, const QString& name) const {
        if (!config_ || name.isEmpty())
            return false;
        // Asks for the name again to see whether the label came from the configuration. A loop
        // with a different text of its own fails the comparison, so its count is shown separately.
        const QString named = config_->loopName(loop->loopNumber, loop->loopPath, loop->iterations);
        // Flipping the lowest bit gives a different count without overflow, 16 to 17 or 17 to 16.
        // "Loop1:16" against "Loop1:17" shows that the name contains the count; a name that stays
        // the same does not.
        return named == name &&
               named != config_->loopName(loop->loopNumber, loop->loopPath, loop->iterations ^ 1u);
    }

    void loopEnd(const TDFLoopEnd* end) {
        // An end without an open frame is dropped, which keeps the counter from going negative and
        // the frames in pairs.
        if (openFrames_ == 0)
            return;
        --openFrames_;
        DiagramEvent event(EventKind::LoopEnd);
        event.style = resolve(end->effectiveStyle(), DefaultStyle::LoopEnd);
        event.object = end;
        push(event);
    }

    // event is the index in diagram_.events of the event that opened the activation; the closing
    // return hands it on as its opener.
    struct Activation {
        const TDFMessage* message;
        int event;
    };

    const TCFConfig* config_;
    // A reference, so the list must outlive the Builder.
    const ChunkedList<TDFObject*>& objects_;
    Diagram diagram_;
    // The lifeline of each instance shown so far, as an index into diagram_.participants and
    // active_.
    std::unordered_map<const TDFInstance*, int> index_;
    std::unordered_set<const TDFInstance*> createdHere_;
    // Per lifeline, the open activations, oldest first.
    std::vector<std::vector<Activation>> active_;
    std::map<int, QString> threadNames_;
    std::unordered_set<const TDFThread*> seenThreads_;
    int worldIndex_ = noParticipant;
    // Frames open at this point, nested ones included. Above zero it suppresses times on events.
    int openFrames_ = 0;
    const QString timeUnit_;
    const bool timed_;
    // Only activations at the top so far.
    bool nothingDrawnYet_ = true;
    std::unordered_set<const TDFMessageReturn*> namedReturns_;
};

} // namespace

// Makes a new Builder for each call, so no state carries over between windows. config may be null:
// styles then come from the objects alone and loops without text are named by their path.
Diagram buildDiagram(const TCFConfig* config, const ChunkedList<TDFObject*>& objects,
                     const TraceWindow& window, const QString& timeUnit) {
    return Builder(config, objects, window, timeUnit).build();
}

// For 16 iterations, a name that already shows the count, such as "Loop1:16", is returned as it
// is, "retry" becomes "retry [x16]", and an empty name gives "[x16]".
QString loopLabel(const DiagramEvent& loopStart) {
    if (loopStart.countInName)
        return loopStart.text;
    const QString count =
        QCoreApplication::translate("Naming", "[x%1]",
                                    "%1 is the iteration count of a loop; shown beside the loop "
                                    "name in a diagram")
            .arg(loopStart.iterations);
    return loopStart.text.isEmpty() ? count : loopStart.text + QLatin1Char(' ') + count;
}

// Adds the timing to the loop's label, as in "Loop1:16, total 30 us, slowest #3: 10 us". A loop
// begun before the window is led by an ellipsis character. elided comes last so that it works on
// the complete label.
QString frameLabel(const DiagramEvent& loopStart) {
    QString label = loopLabel(loopStart);
    if (!loopStart.timing.isEmpty())
        label += QStringLiteral(", ") + loopStart.timing;
    return elided(loopStart.continued ? QString(QChar(0x2026)) + QLatin1Char(' ') + label : label);
}
