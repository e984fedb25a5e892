// Loop detection over trace objects: the equality of objects, the loops of the input, the
// lifelines loops are written on, the statistics and the written form.
//
// Objects are made through the factory and named by a letter, so that a folded sequence reads
// as "X R (M R)x2". The last tests feed generated traces and check what users rely on: the
// folded sequence, expanded, gives back the input event for event; and that input loops nested
// a million deep neither overflow the stack nor lose objects.
#include "foldedwriter.h"
#include "tracefold.h"

#include "console.h"
#include "definitions.h"
#include "factory.h"
#include "objects.h"
#include "style.h"
#include "textobjects.h"
#include "trace_fixture.h"
#include "traceoutput.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using tracefixture::written;

// Shorthand for the helpers below. The factory belongs to whatever ObjectFactory::instance()
// returns, so nothing here frees it; the objects it creates are raw pointers, which the caller
// must hand to an owner such as Objects::keep().
ObjectFactory& factory() {
    return *ObjectFactory::instance();
}

// Owns the objects of one test and names them for the dumps.
class Objects {
public:
    // Takes over a raw pointer and returns it with its own type, so that a helper can go on
    // setting fields. Hand each object over once only: a second call with the same pointer would
    // delete it twice. An object kept without a name gets no entry in names_ and shows as "?" in a
    // dump.
    template <typename T> T* keep(T* object, const std::string& name = std::string()) {
        owned_.emplace_back(object);
        if (!name.empty())
            names_[object] = name;
        return object;
    }

    // Makes a new lifeline at each call, even for a number already used: two calls with 1 give two
    // objects that share a number but are different lifelines to the equality. The name is derived
    // from the number, which is why a dump shows "I9" for instance(9).
    TDFInstance* instance(int id) {
        TDFInstance* instance = keep(factory().createInstance(), "I" + std::to_string(id));
        instance->instanceId = id;
        return instance;
    }

    // Models have another base class than the trace objects, so they are held in a list of their
    // own. As with instance(), calling this twice with 5 gives two distinct models.
    TDFDBMessage* model(int id) {
        models_.emplace_back(factory().createDBMessage(id, QStringLiteral("m")));
        return static_cast<TDFDBMessage*>(models_.back().get());
    }

    // Fills in by hand what a plain message needs. A message that creates its target needs two
    // more settings from the caller: creationMessage on the lifeline and createdTarget on the
    // message.
    TDFMessage* message(TDFDBMessage* model, TDFInstance* from, TDFInstance* to,
                        const std::string& name = std::string()) {
        TDFMessage* message = keep(factory().createMessage(), name);
        message->model = model;
        message->source = from;
        message->target = to;
        message->inTrace = true;
        return message;
    }

    // Links both ways, the return to its message and the message to its return. A second call for
    // the same message makes another return and leaves messageReturn pointing at the newer one,
    // while the older return still refers to the message.
    TDFMessageReturn* returnOf(TDFMessage* message, const std::string& name = std::string()) {
        TDFMessageReturn* result = keep(factory().createMessageReturn(), name);
        result->message = message;
        message->messageReturn = result;
        return result;
    }

    // The message may be null, for the case of a call that belongs to none; then only the link
    // from the call exists and it stays null.
    TDFMessageCall* callOf(TDFMessage* message) {
        TDFMessageCall* call = keep(factory().createMessageCall());
        call->message = message;
        if (message)
            message->setCall(call);
        return call;
    }

    // Sets both directions of the link, since the carrier has to know its glyph as well. The glyph
    // is returned but not put into any input; feeding the carrier is enough for the cases that use
    // this.
    TDFGlyph* glyphOn(TDFObject* carrier) {
        TDFGlyph* glyph = keep(factory().createGlyph());
        glyph->attachedTo = carrier;
        carrier->setGlyph(glyph);
        return glyph;
    }

    // Sets only the link from the note to its carrier. Where a message is to carry the note, the
    // caller also calls setNote() on the message; without that the note is just an object of its
    // own that names where it belongs.
    TDFNote* note(const QString& text, TDFObject* attachedTo = nullptr) {
        TDFNote* note = keep(factory().createNote());
        note->setText(text);
        note->attachedTo = attachedTo;
        return note;
    }

    TDFAction* action(const QString& text, TDFInstance* on = nullptr,
                      const std::string& name = std::string()) {
        TDFAction* action = keep(factory().createAction(), name);
        action->setText(text);
        action->instance = on;
        return action;
    }

    // The list is taken by value and moved into the heap vector that the object owns. Its entries
    // may be null, and its order is kept, because both take part in the equality.
    TDFSynchronisation* sync(const QString& text, std::vector<TDFInstance*> instances) {
        TDFSynchronisation* sync = keep(factory().createSynchronisation());
        sync->setText(text);
        sync->instances = std::make_unique<std::vector<TDFInstance*>>(std::move(instances));
        return sync;
    }

    // The start and the end of a loop are separate objects with no link between them; which end
    // closes which start follows only from the order in which they are fed. One start may
    // therefore be fed many times, as the deep nesting tests do.
    TDFLoopStart* loopStart(unsigned iterations, TDFInstance* on = nullptr) {
        TDFLoopStart* start = keep(factory().createLoopStart(), "LS");
        start->iterations = iterations;
        start->instance = on;
        return start;
    }

    TDFLoopEnd* loopEnd(TDFInstance* on = nullptr) {
        TDFLoopEnd* end = keep(factory().createLoopEnd(), "LE");
        end->instance = on;
        return end;
    }

    // The canonical form of a folded list: atoms by name, loops as "(...)xN".
    std::string dump(const LoopItem* items, std::size_t count) const {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            if (!out.empty())
                out += ' ';
            if (!items[i].isLoop()) {
                // Looked up by address, not by equality: after a fold the name shown is that of
                // the occurrence the detection kept. Equal objects should therefore be given the
                // same name, or the dump would depend on which copy survived.
                auto found = names_.find(static_cast<const TDFObject*>(items[i].payload()));
                out += found == names_.end() ? "?" : found->second;
                continue;
            }
            const Loop* loop = items[i].loop();
            // Recurses into the body, so the nesting reads from outside in: a loop of 2 around a
            // loop of 2 around A gives "((A)x2)x2". An empty body gives an empty string between
            // the brackets, as in "()x1". The depth of the recursion is that of the loops, so this
            // is not for the deep towers.
            out += '(' + dump(loop->bodyItems(), static_cast<std::size_t>(loop->length())) + ")x" +
                   std::to_string(loop->iterations);
        }
        return out;
    }
    std::string dump(const LoopDetection* detection) const {
        return dump(detection->items(), detection->size());
    }

    // Messages point at these styles. They are declared before owned_ and so destroyed after the
    // objects that refer to them.
    Style style1{QStringLiteral("one"), 1};
    Style style2{QStringLiteral("two"), 2};

private:
    // Owns what keep() was given. The detections under test hold only pointers to these objects,
    // so an Objects has to be declared before the detection that is fed from it.
    std::vector<std::unique_ptr<TDFObject>> owned_;
    std::vector<std::unique_ptr<TDFDBObject>> models_;
    std::map<const TDFObject*, std::string> names_;
};

// Feeds the objects, closes what stayed open and computes the statistics, as run() does.
void feed(TraceFold& detection, const std::vector<TDFObject*>& objects) {
    for (TDFObject* object : objects)
        detection.add(object);
    // Has to come before the statistics: the contents of a loop still open sit in a nested
    // detection and become an item of the sequence only when the loop is closed.
    detection.closeOpenLoops();
    detection.computeStatistics();
}

// The folded sequence, every loop body repeated its iteration count.
void expand(const LoopItem* items, std::size_t count, std::vector<const TDFObject*>& out) {
    // Walks the items in order and recurses for each loop, once per repetition: (A B)x3 appends A
    // B A B A B, six pointers to the same two objects. The result therefore matches the input by
    // equality, not by address, and is compared with sameEvent().
    for (std::size_t i = 0; i < count; ++i) {
        if (!items[i].isLoop()) {
            out.push_back(static_cast<const TDFObject*>(items[i].payload()));
            continue;
        }
        const Loop* loop = items[i].loop();
        // A loop its input never closed stands for its body once.
        const std::uint32_t repeats = loop->unclosed ? 1 : loop->iterations;
        // A count of 0 would yield no copy here, whereas expandInput() counts a loop of no
        // iteration once. The two agree only if the detection stores such a loop with a count of
        // 1.
        for (std::uint32_t k = 0; k < repeats; ++k)
            expand(loop->bodyItems(), static_cast<std::size_t>(loop->length()), out);
    }
}

// The events of an input trace: loop statements stand for their bodies repeated (a loop of no
// iteration for its body once, as the reader counts it); a loop end without start is an event
// of its own, and a loop left open stands for its body once.
std::vector<const TDFObject*> expandInput(const std::vector<TDFObject*>& objects) {
    // A loop whose end has not been met yet, with the events gathered for it so far. Loops already
    // closed inside it have been written out in its body.
    struct Open {
        unsigned iterations;
        std::vector<const TDFObject*> body;
    };
    // The entry at the bottom stands for the trace itself. It is not popped, since a loop is
    // closed only while more than one entry is there, so open.back() is valid throughout.
    std::vector<Open> open{{1, {}}};
    auto close = [&open](bool closed) {
        // Moved out before the pop, which would destroy the entry, and because the enclosing loop
        // must be at the back when the body is copied into it.
        Open inner = std::move(open.back());
        open.pop_back();
        const unsigned repeats = closed && inner.iterations > 0 ? inner.iterations : 1;
        // For "[3 A B ]" the body A B is appended three times to the enclosing body, six events in
        // all. With loops inside each other the inner one is written out first, so the outer
        // repeats the finished result: "[2 [3 A ] ]" gives six times A.
        for (unsigned i = 0; i < repeats; ++i)
            open.back().body.insert(open.back().body.end(), inner.body.begin(), inner.body.end());
    };
    for (TDFObject* object : objects) {
        // The order of the tests matters: a loop end with only the bottom entry on the stack fails
        // the second condition and falls to the last branch, where it is recorded as an ordinary
        // event.
        if (object->kind == ObjectKind::LoopStart)
            open.push_back({object->toLoopStart()->iterations, {}});
        else if (object->kind == ObjectKind::LoopEnd && open.size() > 1)
            close(true);
        else
            open.back().body.push_back(object);
    }
    // Closes from the innermost outwards, each body going once into the one around it. "A [2 B [3
    // C" thus gives A B C, whatever the counts say.
    while (open.size() > 1)
        close(false);
    return open.back().body;
}

// --- Loop starts -------------------------------------------------------------------------------

TEST(TraceFold, NoLoopBeginsWithAReturn) {
    Objects o;
    TDFInstance* a = o.instance(1);
    TDFInstance* b = o.instance(2);
    TDFDBMessage* model = o.model(5);
    TDFMessage* m = o.message(model, a, b, "M");
    TDFMessage* m2 = o.message(model, a, b, "M");
    TDFMessage* m3 = o.message(model, a, b, "M");

    TraceFold detection(100);
    // The atoms the detection makes answer as the hook says.
    detection.add(o.returnOf(m3, "R"));
    detection.add(o.action(QStringLiteral("x"), nullptr, "X"));
    // Asks the hook directly, without a search: item 0 is the return and item 1 the action. Two
    // different objects do not fold, so both positions still hold single objects.
    EXPECT_FALSE(detection.canStartLoop(detection.item(0)));
    EXPECT_TRUE(detection.canStartLoop(detection.item(1)));

    // X R M R M R: R M is refused at the fifth object, M R folds at the sixth.
    TraceFold trace(100);
    feed(trace, {o.action(QStringLiteral("x"), nullptr, "X"), o.returnOf(m, "R"), m2,
                 o.returnOf(m2, "R"), m3, o.returnOf(m3, "R")});
    EXPECT_EQ(o.dump(&trace), "X R (M R)x2");
    // The last item is now the loop (M R)x2. It begins with a message and may itself be the first
    // item of a further loop.
    EXPECT_TRUE(trace.canStartLoop(trace.item(trace.size() - 1)));
}

// --- Equality of objects -----------------------------------------------------------------------

struct EqualCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table may capture nothing and must build all
    // they need from the Objects they are given. The pair is valid only as long as that Objects
    // lives.
    std::pair<TDFObject*, TDFObject*> (*make)(Objects& o);
    bool equal;
};

// GoogleTest prints the parameter of a failing case through this operator; without it the struct
// would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const EqualCase& c) {
    return out << c.name;
}

// Two plain messages of model 5 from instance 1 to instance 2.
std::pair<TDFMessage*, TDFMessage*> twoMessages(Objects& o) {
    TDFInstance* a = o.instance(1);
    TDFInstance* b = o.instance(2);
    TDFDBMessage* model = o.model(5);
    // Both messages share the same lifeline and model objects, so they are equal as returned. Each
    // case changes only what it is about, and an unexpected result points at that change.
    return {o.message(model, a, b), o.message(model, a, b)};
}

// clang-format off
const EqualCase kEqualCases[] = {
    {"same message, other time, heap and text", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->time = 1; y->time = 2; x->heapSize = 10; y->setText(QStringLiteral("other"));
        return {x, y}; }, true},
    {"no objects", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        // Two null pointers count as unequal, so the absence of an object cannot be taken for a
        // repetition.
        return {nullptr, nullptr}; }, false},
    {"different kinds", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.action(QStringLiteral("t")), o.note(QStringLiteral("t"))}; }, false},

    // Styles.
    {"same style", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setStyle(&o.style1); y->setStyle(&o.style1); return {x, y}; }, true},
    {"different styles", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setStyle(&o.style1); y->setStyle(&o.style2); return {x, y}; }, false},
    {"style on one side", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        y->setStyle(&o.style1); return {x, y}; }, false},
    {"own style equal to the inherited one", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // The first message has no style of its own and takes the one of its model, while the
        // second sets the same style directly. The style in effect is what counts, not where it
        // was set.
        x->model->style = &o.style1; y->setStyle(&o.style1); return {x, y}; }, true},

    // Links.
    {"both links empty", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setLink(QStringLiteral("")); y->setLink(QStringLiteral("")); return {x, y}; }, true},
    {"null link against empty", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // A link that was never set differs from one set to the empty string, although QString's
        // own == holds a null and an empty string equal. A plain text comparison of the links
        // would give the wrong answer here and in the next case.
        y->setLink(QStringLiteral("")); return {x, y}; }, false},
    {"empty link against null", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setLink(QStringLiteral("")); return {x, y}; }, false},
    {"same link", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setLink(QStringLiteral("f.c:3")); y->setLink(QStringLiteral("f.c:3")); return {x, y}; }, true},
    {"different links", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setLink(QStringLiteral("f.c:3")); y->setLink(QStringLiteral("f.c:4")); return {x, y}; }, false},
    {"links outside Latin-1", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // The texts differ only in characters that Latin-1 lacks. A comparison that first
        // converted to Latin-1 would lose the difference and fold links that are not the same; the
        // note, synchronisation and action cases below check the same for their texts.
        x->setLink(QString::fromUtf8("\xe2\x86\x92")); y->setLink(QString::fromUtf8("\xe2\x86\x90"));
        return {x, y}; }, false},

    // Attached notes.
    {"notes with the same text", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setNote(o.note(QStringLiteral("n"), x)); y->setNote(o.note(QStringLiteral("n"), y));
        return {x, y}; }, true},
    {"notes with different texts", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setNote(o.note(QStringLiteral("n"), x)); y->setNote(o.note(QStringLiteral("o"), y));
        return {x, y}; }, false},
    {"note on the earlier only", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        x->setNote(o.note(QStringLiteral("n"), x)); return {x, y}; }, false},
    {"note on the later only", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        y->setNote(o.note(QStringLiteral("n"), y)); return {x, y}; }, false},

    // Glyphs: what carries one writes it before its own statement, so a loop would repeat it.
    {"glyphs on both messages", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        o.glyphOn(x); o.glyphOn(y); return {x, y}; }, false},
    {"glyph on the later message only", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        o.glyphOn(y); return {x, y}; }, false},
    {"glyph on the earlier return only", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        TDFMessageReturn* rx = o.returnOf(x);
        // The glyph hangs on the return and the messages stay equal, so the answer must come from
        // the return itself and not only from comparing the messages.
        o.glyphOn(rx); return {rx, o.returnOf(y)}; }, false},

    // Messages.
    {"other model", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // The new model has the same number but is another object. Models are compared by
        // identity, and the next two cases show the same for the lifelines at both ends of a
        // message.
        y->model = o.model(5); return {x, y}; }, false},
    {"other sender", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        y->source = o.instance(1); return {x, y}; }, false},
    {"other target", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        y->target = o.instance(2); return {x, y}; }, false},
    {"the earlier created its target", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // Both messages go to the same lifeline, so its creationMessage cannot tell them apart;
        // createdTarget, set on one of them only, does. The creating message has to stay out of a
        // loop, since a lifeline is created once.
        x->target->creationMessage = x; x->createdTarget = true; return {x, y}; }, false},
    {"the later created its target", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        y->target->creationMessage = y; y->createdTarget = true; return {x, y}; }, false},

    // Calls and returns, through their messages.
    // Calls never: the completions name the call numbers, which a loop would repeat.
    {"calls of equal messages", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        return {o.callOf(x), o.callOf(y)}; }, false},
    {"messages that complete calls", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // The same set-up as the case before, but here the messages are compared instead of their
        // calls: a message that completes a call is no more repeatable than the call.
        o.callOf(x); o.callOf(y); return {x, y}; }, false},
    {"calls of different messages", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        y->model = o.model(6); return {o.callOf(x), o.callOf(y)}; }, false},
    {"calls without messages", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        // There is no message to compare through, so the comparison has to answer without
        // following the null pointer.
        return {o.callOf(nullptr), o.callOf(nullptr)}; }, false},
    {"returns of equal messages", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        return {o.returnOf(x), o.returnOf(y)}; }, true},
    {"returns of different messages", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // The messages differ only in a link, which the returns do not have themselves. A return
        // is thus equal to another only when everything that counts for their messages is equal
        // too.
        y->setLink(QStringLiteral("l")); return {o.returnOf(x), o.returnOf(y)}; }, false},
    {"returns of a creating message", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        auto [x, y] = twoMessages(o);
        // The return of a creating message stays out of a loop together with that message.
        // Otherwise the first return could be folded with later ones while its message stood alone
        // before the loop.
        x->target->creationMessage = x; x->createdTarget = true; return {o.returnOf(x), o.returnOf(y)}; }, false},

    // Notes.
    {"same note text", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.note(QStringLiteral("t")), o.note(QStringLiteral("t"))}; }, true},
    {"different note texts", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.note(QStringLiteral("t")), o.note(QStringLiteral("u"))}; }, false},
    {"note texts outside Latin-1", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.note(QString::fromUtf8("\xe6\x97\xa5")), o.note(QString::fromUtf8("\xe6\x9c\x88"))}; }, false},
    {"same note text outside Latin-1", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.note(QString::fromUtf8("\xe6\x97\xa5")), o.note(QString::fromUtf8("\xe6\x97\xa5"))}; }, true},

    // Synchronisations.
    {"same synchronisation", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1); TDFInstance* b = o.instance(2);
        // The null entry in the middle has to match a null in the same place and must not end the
        // comparison, as the lifeline after it still counts.
        return {o.sync(QStringLiteral("s"), {a, nullptr, b}), o.sync(QStringLiteral("s"), {a, nullptr, b})}; }, true},
    {"synchronised lifelines in another order", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1); TDFInstance* b = o.instance(2);
        return {o.sync(QStringLiteral("s"), {a, b}), o.sync(QStringLiteral("s"), {b, a})}; }, false},
    {"one lifeline more", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1);
        // The shorter list is a prefix of the longer one, so comparing entry by entry is not
        // enough; the lengths have to agree as well.
        return {o.sync(QStringLiteral("s"), {a}), o.sync(QStringLiteral("s"), {a, a})}; }, false},
    {"world against a lifeline", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1);
        return {o.sync(QStringLiteral("s"), {nullptr}), o.sync(QStringLiteral("s"), {a})}; }, false},
    {"synchronisation texts differ", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1);
        return {o.sync(QStringLiteral("s"), {a}), o.sync(QStringLiteral("t"), {a})}; }, false},
    {"synchronisation texts outside Latin-1", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.sync(QString::fromUtf8("\xce\xb1"), {}), o.sync(QString::fromUtf8("\xce\xb2"), {})}; }, false},

    // Actions.
    {"same action", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1);
        return {o.action(QStringLiteral("go"), a), o.action(QStringLiteral("go"), a)}; }, true},
    {"actions on no lifeline", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.action(QStringLiteral("go")), o.action(QStringLiteral("go"))}; }, true},
    {"actions on other lifelines", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.action(QStringLiteral("go"), o.instance(1)), o.action(QStringLiteral("go"), o.instance(2))}; }, false},
    {"action on a lifeline and on none", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.action(QStringLiteral("go"), o.instance(1)), o.action(QStringLiteral("go"))}; }, false},
    {"action texts differ", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.action(QStringLiteral("go")), o.action(QStringLiteral("stop"))}; }, false},
    {"action texts outside Latin-1", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.action(QString::fromUtf8("\xd0\xb4")), o.action(QString::fromUtf8("\xd0\xb6"))}; }, false},

    // Loop statements met as objects.
    {"same loop start", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1);
        return {o.loopStart(3, a), o.loopStart(3, a)}; }, true},
    {"loop starts with other counts", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1);
        return {o.loopStart(3, a), o.loopStart(4, a)}; }, false},
    {"loop starts on other lifelines", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.loopStart(3, o.instance(1)), o.loopStart(3, o.instance(2))}; }, false},
    {"same loop end", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        TDFInstance* a = o.instance(1);
        return {o.loopEnd(a), o.loopEnd(a)}; }, true},
    {"loop ends on other lifelines", [](Objects& o) -> std::pair<TDFObject*, TDFObject*> {
        return {o.loopEnd(o.instance(1)), o.loopEnd(nullptr)}; }, false},
};
// clang-format on

class ObjectsEqual : public testing::TestWithParam<EqualCase> {};

TEST_P(ObjectsEqual, ComparesWhatMakesTheEvent) {
    Objects o;
    auto [a, b] = GetParam().make(o);
    EXPECT_EQ(TraceFold::objectsEqual(a, b), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectsEqual, testing::ValuesIn(kEqualCases));

// Covers the kinds for which equality has no rule. They answer false even for an object compared
// with itself, so a loop cannot form across them, and sameEvent() below has to check the address
// before it asks objectsEqual().
TEST(TraceFold, ObjectsOfOtherKindsNeverCompareEqual) {
    Objects o;
    const std::function<TDFObject*()> makers[] = {
        [&] { return o.instance(1); },
        [&] { return o.keep(factory().createInstanceDelete()); },
        [&] { return o.keep(factory().createInstanceDeleteAll()); },
        [&] { return o.keep(factory().createGlyph()); },
        [&] { return o.keep(factory().createDefinitionBlock()); },
        [&] { return o.keep(factory().createThreadInfo()); },
        [&] { return o.keep(factory().createNewTrace()); },
        [&] { return o.keep(factory().createTriggerStart()); },
        [&] { return o.keep(factory().createTriggerStop()); },
        [&] { return o.keep(factory().createExternalTrigger()); },
    };
    for (const auto& make : makers) {
        TDFObject* object = make();
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(object->kind));
        // The second call makes a fresh object with the same contents, so the answer depends on
        // the kind alone and not on any difference between the two.
        EXPECT_FALSE(TraceFold::objectsEqual(object, make()));
        EXPECT_FALSE(TraceFold::objectsEqual(object, object));
    }
}

// --- Loops of the input ------------------------------------------------------------------------

struct InputCase {
    const char* name;
    // Letters are equal actions (upper case on no lifeline), "[n" a loop start of n iterations,
    // "]" a loop end, "I" an instance creation.
    const char* input;
    const char* folded;
};

std::ostream& operator<<(std::ostream& out, const InputCase& c) {
    return out << c.name;
}

// In the first row the top level holds (A)x3 when the second loop closes; the bodies are equal, so
// the counts add up to 6. Open loops keep their written count: "A [2 B B C" shows x2, although
// expand() takes that body once. In the last row 3000000000 twice would be 6000000000, more than
// 32 bits hold, so a new loop of 2 is made around the pair.
const InputCase kInputCases[] = {
    {"two loops of 3 around equal objects merge", "[3 A ] [3 A ]", "(A)x6"},
    {"repetitions inside an input loop fold first", "[2 A A ]", "((A)x2)x2"},
    {"an empty input loop", "A [1 ] B", "A ()x1 B"},
    {"an input loop takes part in the search", "A B [2 A B ]", "(A B)x3"},
    {"a loop end without start is an object", "A ] B", "A LE B"},
    {"a second loop end is an object", "[2 A ] ]", "(A)x2 LE"},
    {"a loop never closed keeps its objects", "A [2 B B C", "A ((B)x2 C)x2"},
    {"open loops close innermost first", "[2 A [3 B [4 C", "(A (B (C)x4)x3)x2"},
    {"an instance creation breaks the repetition", "A I A", "A I9 A"},
    // Merging would go beyond the largest count; the two equal loops fold instead.
    {"counts beyond the signed range", "[3000000000 A ] [3000000000 A ]", "((A)x3000000000)x2"},
};

// Builds the objects of an InputCase text.
std::vector<TDFObject*> inputObjects(Objects& o, const std::string& text) {
    std::vector<TDFObject*> objects;
    // Splitting at white space makes each token one word and yields no empty word, so word[0] may
    // be read without a check. Brackets must stand apart from letters: "A]" would be an action
    // with that text. Each letter makes a new object, so repetitions are found by equality and not
    // by address.
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word[0] == '[')
            objects.push_back(o.loopStart(static_cast<unsigned>(std::stoul(word.substr(1)))));
        else if (word == "]")
            objects.push_back(o.loopEnd());
        else if (word == "I")
            objects.push_back(o.instance(9));
        else
            objects.push_back(o.action(QString::fromStdString(word), nullptr, word));
    }
    return objects;
}

class InputLoops : public testing::TestWithParam<InputCase> {};

TEST_P(InputLoops, AreRebuiltAndSearched) {
    Objects o;
    TraceFold detection(100);
    feed(detection, inputObjects(o, GetParam().input));
    EXPECT_EQ(o.dump(&detection), GetParam().folded);
    // After closeOpenLoops() no nested detection may be left, even for the rows whose loops have
    // no end; a remaining one would hold objects missing from the dump.
    EXPECT_EQ(detection.nested(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputLoops, testing::ValuesIn(kInputCases));

// Looks at the state between the calls of add(), which feed() would hide by closing the loops.
// Each loop start opens a detection inside the innermost one, and what follows goes there.
TEST(TraceFold, CollectsAnOpenInputLoopInItsNestedDetection) {
    Objects o;
    TraceFold detection(100);
    for (TDFObject* object : inputObjects(o, "A [7 B [2 C"))
        detection.add(object);
    ASSERT_NE(detection.nested(), nullptr);
    // The count is kept by the detection around the loop, not by the one that collects its body:
    // the outer holds 7 for B and the middle one holds 2 for C.
    EXPECT_EQ(detection.nestedIterations(), 7u);
    ASSERT_NE(detection.nested()->nested(), nullptr);
    EXPECT_EQ(detection.nested()->nestedIterations(), 2u);
    EXPECT_EQ(o.dump(detection.nested()->nested()), "C");
    // The outer sequence does not show the open loop yet; it becomes an item there only when it is
    // closed.
    EXPECT_EQ(o.dump(&detection), "A");

    // One loop end closes the innermost loop only. C becomes the body of a loop of 2 after B, one
    // level up, while the loop of 7 around them stays open.
    detection.add(o.loopEnd());
    EXPECT_EQ(o.dump(detection.nested()), "B (C)x2");
    EXPECT_EQ(detection.nested()->nested(), nullptr);
}

// --- Lifelines of loops, statistics ------------------------------------------------------------

TEST(TraceFold, GivesLoopsTheLifelineOfTheirFirstObject) {
    Objects o;
    TDFInstance* a = o.instance(1);
    TDFInstance* b = o.instance(2);
    TDFInstance* c = o.instance(3);
    TDFMessage* message = o.message(o.model(5), a, b);
    struct Case {
        const char* name;
        std::vector<TDFObject*> input;
        std::vector<TDFInstance*> expected; // top-level loop, then the loops first in it
    };
    // Each row wraps its first object in an input loop, so that one item is left to ask. A message
    // gives its sender, a note or an action the lifeline it is on, and a synchronisation the first
    // of its list; a note on a message gives none. Some objects are used in several rows, which
    // works because a detection does not own what it is fed.
    const Case cases[] = {
        {"message", {o.loopStart(2), message, o.loopEnd()}, {a}},
        {"note on a lifeline", {o.loopStart(2), o.note(QStringLiteral("n"), c), o.loopEnd()}, {c}},
        {"note on a message",
         {o.loopStart(2), o.note(QStringLiteral("n"), message), o.loopEnd()},
         {nullptr}},
        {"synchronisation",
         {o.loopStart(2), o.sync(QStringLiteral("s"), {b, c}), o.loopEnd()},
         {b}},
        {"synchronisation of none",
         {o.loopStart(2), o.sync(QStringLiteral("s"), {}), o.loopEnd()},
         {nullptr}},
        {"action", {o.loopStart(2), o.action(QStringLiteral("x"), c), o.loopEnd()}, {c}},
        {"other kind",
         {o.loopStart(2), o.keep(factory().createTriggerStart()), o.loopEnd()},
         {nullptr}},
        {"empty", {o.loopStart(2), o.loopEnd()}, {nullptr}},
        {"through nested loops",
         {o.loopStart(2), o.loopStart(3), o.action(QStringLiteral("x"), c), o.loopEnd(),
          o.loopEnd()},
         {c, c}},
        {"a nested loop in second place gets none",
         {o.loopStart(2), message, o.loopStart(3), o.action(QStringLiteral("x"), c), o.loopEnd(),
          o.loopEnd()},
         {a}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TraceFold detection(100);
        feed(detection, test.input);
        ASSERT_EQ(detection.size(), 1u);
        // The chain of loops standing first shares the lifeline of the object at its bottom.
        const TDFInstance* lifeline = loopLifeline(detection.item(0).loop());
        EXPECT_EQ(lifeline, test.expected.front());
        // The outer loop is asked once, and that answer is compared with each entry of the row;
        // for nested loops, as in {c, c}, this states that the loops of the chain share one
        // lifeline.
        for (TDFInstance* expected : test.expected)
            EXPECT_EQ(expected, lifeline);
    }
}

// Loops further in a body are drawn on no lifeline: the one before them stays current.
TEST(TraceFold, LoopsFurtherInABodySelectNoLifeline) {
    Objects o;
    TDFInstance* a = o.instance(1);
    TDFInstance* b = o.instance(2);
    TDFInstance* c = o.instance(3);
    TDFMessage* message = o.message(o.model(5), a, b);
    TraceFold detection(100);
    feed(detection, {o.loopStart(2), message, o.loopStart(3), o.action(QStringLiteral("x"), c),
                     o.loopEnd(), o.loopEnd()});
    // The outer loop begins with a message sent by lifeline 1, hence CI 1 before LS 2. The inner
    // loop stands second in the body, so CI 0 is written before it, even though its only action is
    // on lifeline 3.
    EXPECT_EQ(written(detection), "NT\nCI 1\nLS 2\nME 5 2\nCI 0\nLS 3\nAC \"x\" 3\nLE\nLE\n");
}

TEST(TraceFold, CountsLoopsAtEveryDepth) {
    Objects o;
    struct Case {
        const char* input;
        LoopStatistics expected;
    };
    // Without any loop the extremes are -1, which differs from the length 0 of an empty loop. The
    // third row holds three loops: (A)x2, the input loop of 2 around it, and (C D)x3; so the
    // counts range from 2 to 3 and the lengths from 1 to 2. The last row needs fields wider than a
    // signed 32-bit integer.
    const Case cases[] = {
        {"", {0, -1, -1, -1, -1}},
        {"A B", {0, -1, -1, -1, -1}},
        {"[2 A A ] B [3 C D ]", {3, 3, 2, 2, 1}},
        {"[5 ]", {1, 5, 5, 0, 0}},
        {"[4000000000 A ]", {1, 4000000000, 4000000000, 1, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input);
        TraceFold detection(100);
        feed(detection, inputObjects(o, test.input));
        const LoopStatistics& s = detection.statistics();
        EXPECT_EQ(s.loopCount, test.expected.loopCount);
        EXPECT_EQ(s.maxIterations, test.expected.maxIterations);
        EXPECT_EQ(s.minIterations, test.expected.minIterations);
        EXPECT_EQ(s.maxLoopLength, test.expected.maxLoopLength);
        EXPECT_EQ(s.minLoopLength, test.expected.minLoopLength);
    }
}

// --- Writing -----------------------------------------------------------------------------------

TEST(TraceFold, WritesLoopsAroundOneOccurrence) {
    Objects o;
    TDFInstance* a = o.instance(1);
    TDFInstance* b = o.instance(2);
    TDFDBMessage* model = o.model(5);
    std::vector<TDFObject*> input;
    for (int i = 0; i < 50; ++i) {
        TDFMessage* message = o.message(model, a, b);
        // The times run from 0 to 490 and differ for each message. They do not take part in the
        // equality, so all fifty calls still fold into one loop.
        message->time = 10 * i;
        input.push_back(message);
        input.push_back(o.returnOf(message));
    }
    TraceFold detection(100);
    feed(detection, input);
    EXPECT_EQ(written(detection), "NT\nCI 1\nLS 50\nME 5 2\nMR 5\nLE\n");
    // Here the writer starts with lifeline 1 already selected, so the line CI 1 before the loop is
    // left out. The rest of the text is the same.
    EXPECT_EQ(written(detection, a), "NT\nLS 50\nME 5 2\nMR 5\nLE\n");
}

TEST(TraceFold, WritesInputLoops) {
    Objects o;
    TDFInstance* a = o.instance(1);
    struct Case {
        const char* input;
        TDFInstance* current;
        const char* expected;
    };
    // The second parameter is the lifeline selected before writing. An empty loop has no lifeline,
    // so with one selected CI 0 is written first; with none selected there is nothing to change
    // and the line is missing.
    const Case cases[] = {
        {"", nullptr, "NT\n"},
        {"[2 A A ]", nullptr, "NT\nLS 2\nLS 2\nAC \"A\" 0\nLE\nLE\n"},
        {"[1 ]", a, "NT\nCI 0\nLS 1\nLE\n"},
        {"[1 ]", nullptr, "NT\nLS 1\nLE\n"},
        {"[3000000000 A ]", nullptr, "NT\nLS 3000000000\nAC \"A\" 0\nLE\n"},
        // Never closed in the input, and so not in the output: it stands for its body once.
        {"A [2 B", nullptr, "NT\nAC \"A\" 0\nLS 2\nAC \"B\" 0\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input);
        TraceFold detection(100);
        feed(detection, inputObjects(o, test.input));
        EXPECT_EQ(written(detection, test.current), test.expected);
    }
}

TEST(TraceFold, WritesEveryMessageOfTheInputOnce) {
    // The first message created its target; the lifeline writes it.
    Objects o;
    TDFInstance* a = o.instance(1);
    TDFInstance* b = o.instance(2);
    TDFDBMessage* model = o.model(5);
    // The lifeline goes in before its creating message, because it writes that message in its own
    // place. When the message's turn comes it must write nothing, or the output would hold it
    // twice.
    std::vector<TDFObject*> input{b};
    for (int i = 0; i < 3; ++i) {
        TDFMessage* message = o.message(model, a, b);
        // Only the first message creates the target, so it equals neither of the others and cannot
        // join them. Of the three calls one stands alone and two fold, which is why the expected
        // text has LS 2 and not LS 3.
        if (i == 0) {
            b->creationMessage = message;
            message->createdTarget = true;
        }
        input.push_back(message);
        input.push_back(o.returnOf(message));
    }
    TraceFold detection(100);
    feed(detection, input);
    EXPECT_EQ(written(detection, a), "NT\nME 5 2\nMR 5\nLS 2\nME 5 2\nMR 5\nLE\n");
}

TEST(TraceFold, DrawsProgressOnlyWhenAsked) {
    Objects o;
    TraceFold detection(100);
    feed(detection, inputObjects(o, "A B C"));
    std::ostringstream out;
    std::ostringstream err;
    {
        // The block ends the capture before the text is examined, so a failure message of the test
        // goes to the real console.
        ConsoleCapture capture(out, err);
        written(detection);
    }
    EXPECT_EQ(out.str(), "");
    {
        ConsoleCapture capture(out, err);
        StringTraceOutput output;
        TraceWriter writer(output);
        writeFolded(writer, detection.items(), detection.size(), true);
    }
    // One bar per third, redrawn in place, and no line end after the last.
    const std::string bars = out.str();
    // The bar has 50 columns. After the first of three items 50 / 3 gives 16 stars, which leaves
    // 34 dots, and the share is 33%. The bracket, the 50 columns and the nine characters from "]"
    // on make up the 60 compared.
    EXPECT_EQ(bars.substr(0, 60), "[" + std::string(16, '*') + std::string(34, '.') + "] 33%    ");
    EXPECT_EQ(bars.substr(bars.size() - 10), "] 100%    ");
    EXPECT_EQ(bars.find('\n'), std::string::npos);
    EXPECT_EQ(err.str(), "");
}

// --- Traces read from text --------------------------------------------------------------------

// The lines follow the definition blocks of the shared fixture, block 1 1 selected: static
// instance 10, model 5, glyph 1.
struct ReadCase {
    const char* name;
    const char* lines;
    const char* written;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
    return out << c.name;
}

// In the first row the TM line between the calls leaves no item behind, so three calls still fold.
// In the second, lifeline 7 has no NI line: the first message creates it and stays outside the
// loop. In the glyph row the sequence would otherwise fold as action and message twice, and the
// single glyph would be repeated with the message.
const ReadCase kReadCases[] = {
    {"a call and its return repeated",
     "NI 10 1\nNI 10 2\nCI 1\nME 5 2\nMR 5\nTM 5\nME 5 2\nMR 5\nME 5 2\nMR 5\n",
     "NT\nSF 1 1 1\nNI 10 1\nNI 10 2\nCI 1\nLS 3\nME 5 2\nMR 5\nLE\n"},
    {"the message that created its target is written once",
     "NI 10 1\nCI 1\nME 5 7\nMR 5\nME 5 7\nMR 5\nME 5 7\nMR 5\n",
     "NT\nSF 1 1 1\nNI 10 1\nME 5 7\nMR 5\nLS 2\nME 5 7\nMR 5\nLE\n"},
    {"input loops merge around their folded bodies",
     "NI 10 1\nCI 1\nLS 3\nAC \"a\" 1\nAC \"a\" 1\nLE\nLS 3\nAC \"a\" 1\nAC \"a\" 1\nLE\n",
     "NT\nSF 1 1 1\nNI 10 1\nLS 6\nLS 2\nAC \"a\" 1\nLE\nLE\n"},
    {"loops never closed stay open", "NI 10 1\nCI 1\nLS 3\nAC \"a\" 1\nLS 2\nAC \"b\" 0\n",
     "NT\nSF 1 1 1\nNI 10 1\nLS 3\nAC \"a\" 1\nCI 0\nLS 2\nAC \"b\" 0\n"},
    {"equal actions on other lifelines stay apart",
     "NI 10 1\nNI 10 2\nAC \"x\" 1\nAC \"x\" 2\nAC \"x\" 1\nAC \"x\" 2\n",
     "NT\nSF 1 1 1\nNI 10 1\nNI 10 2\nCI 1\nLS 2\nAC \"x\" 1\nAC \"x\" 2\nLE\n"},
    {"a message with a glyph ends no repetition, or each iteration would get the glyph",
     "NI 10 1\nNI 10 2\nCI 1\nAC \"a\" 1\nME 5 2\nAC \"a\" 1\nCI 1\nGL 1\nME 5 2\n",
     "NT\nSF 1 1 1\nNI 10 1\nNI 10 2\nAC \"a\" 1\nCI 1\nME 5 2\nAC \"a\" 1\nCI 1\nGL 1\nME 5 2\n"},
    {"nor does a return with a glyph", "NI 10 1\nNI 10 2\nCI 1\nME 5 2\nMR\nME 5 2\nGL 1\nMR\n",
     "NT\nSF 1 1 1\nNI 10 1\nNI 10 2\nCI 1\nME 5 2\nMR\nME 5 2\nGL 1\nMR\n"},
    {"counts above the signed range", "LS 3000000000\nAC \"a\" 0\nLE\n",
     "NT\nLS 3000000000\nAC \"a\" 0\nLE\n"},
    {"a loop does not select a lifeline numbered 0: CI 0 would select none",
     "NI 10 0\nLS 2\nME 5 2\n", "NT\nSF 1 1 1\nNI 10 0\nLS 2\nME 5 2\n"},
};

class ReadTraces : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTraces, FoldAndWrite) {
    auto fixture = tracefixture::afterBlocks();
    fixture->feed(GetParam().lines);
    // Stops here if the reader complained, as the folded text of an input read only in part would
    // say nothing about the fold.
    ASSERT_EQ(fixture->diagnostics(), "");

    TraceFold detection(100);
    std::ostringstream out;
    std::ostringstream err;
    {
        ConsoleCapture capture(out, err);
        // Unlike the tests above, run() takes the objects from the reader and does the closing and
        // the statistics itself, so no feed() is needed.
        detection.run(fixture->loader(), false);
    }
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(written(detection), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTraces, testing::ValuesIn(kReadCases));

TEST(TraceFold, RunEndsItsProgressBarWithALineEnd) {
    auto fixture = tracefixture::afterBlocks();
    fixture->feed("NI 10 1\nNI 10 2\nCI 1\nME 5 2\nMR 5\nME 5 2\nMR 5\n");
    ASSERT_EQ(fixture->diagnostics(), "");
    TraceFold detection(100);
    std::ostringstream out;
    std::ostringstream err;
    {
        ConsoleCapture capture(out, err);
        detection.run(fixture->loader(), true);
    }
    const std::string bars = out.str();
    // Checked before the subtraction below, which would wrap around for a shorter text. Eleven is
    // the ten characters of the final "] 100%    " and the line end.
    ASSERT_GE(bars.size(), 11u);
    EXPECT_EQ(bars.substr(bars.size() - 11), "] 100%    \n");
    // The first line end found is also the last character: the bar is redrawn within one line and
    // finished only once.
    EXPECT_EQ(bars.find('\n'), bars.size() - 1);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(detection.statistics().loopCount, 1);
}

// --- Deep nesting ------------------------------------------------------------------------------

// Towers of input loops, one inside the other, each around the next and the innermost around
// one action. Every walk along that nesting would overflow the stack if it recursed.
TEST(TraceFold, ComparesMeasuresAndWritesDeeplyNestedInputLoops) {
    constexpr int depth = 200000;
    Objects o;
    TDFLoopStart* start = o.loopStart(2);
    TDFLoopEnd* end = o.loopEnd();
    TDFAction* leaf = o.action(QStringLiteral("x"), o.instance(1), "A");

    // Two towers in a row: comparing them walks the whole depth, and they merge.
    TraceFold detection(100);
    // The same three objects are fed over and over, so the towers cost no objects of their own.
    // Each of the two towers makes 200000 loops, and when the second one closes it is compared
    // with the first down to the action.
    for (int tower = 0; tower < 2; ++tower) {
        for (int i = 0; i < depth; ++i)
            detection.add(start);
        detection.add(leaf);
        for (int i = 0; i < depth; ++i)
            detection.add(end);
    }
    detection.computeStatistics();
    ASSERT_EQ(detection.size(), 1u);
    const Loop* top = detection.item(0).loop();
    // The outermost loops have equal bodies and merge, 2 + 2 = 4. The loops inside keep their 2,
    // so one tower remains with exactly as many loops as it had, and the smallest count is still
    // 2.
    EXPECT_EQ(top->iterations, 4u);
    EXPECT_EQ(detection.statistics().loopCount, depth);
    EXPECT_EQ(detection.statistics().minIterations, 2);

    // Every loop is written on the action's lifeline, which only the first selects.
    const std::string text = written(detection);
    EXPECT_EQ(text.size(), 8 + 5 * static_cast<size_t>(depth) + 9 + 3 * depth);
    EXPECT_EQ(text.compare(0, 18, "NT\nCI 1\nLS 4\nLS 2\n"), 0);
    EXPECT_EQ(text.substr(8 + 5 * static_cast<size_t>(depth), 12), "AC \"x\" 1\nLE\n");
    EXPECT_EQ(loopLifeline(top), leaf->instance);
}

// A million loop starts: every object reaches the innermost loop, and whether the loops are
// closed by their ends, at the end of the feed, or not at all, nothing overflows the stack.
TEST(TraceFold, FeedsAndClosesInputLoopsNestedAMillionDeep) {
    constexpr int depth = 1000000;
    Objects o;
    TDFLoopStart* start = o.loopStart(2);
    TDFAction* leaf = o.action(QStringLiteral("x"), nullptr, "A");
    {
        TraceFold open(100);
        for (int i = 0; i < depth; ++i)
            open.add(start);
        // Two equal actions, which in a shallow body would fold into (A)x2 and add one loop to the
        // count checked below.
        open.add(leaf);
        open.add(leaf);
        // One end closes the innermost loop; the other 999999 are left for closeOpenLoops(). Both
        // ways of closing are thus covered by the same sequence.
        open.add(o.loopEnd());
        open.closeOpenLoops();
        open.computeStatistics();
        EXPECT_EQ(open.nested(), nullptr);
        // Nested far deeper than a trace may be read, the innermost body folds nothing more.
        EXPECT_EQ(open.statistics().loopCount, depth);
        ASSERT_EQ(open.size(), 1u);
        LoopItem item = open.item(0);
        // Goes down step by step instead of recursing, because the test itself must not overflow
        // the stack either. The length is checked so that an empty body ends the walk instead of
        // being asked for its first item.
        while (item.isLoop() && item.loop()->length() > 0)
            item = item.loop()->body(0);
        ASSERT_FALSE(item.isLoop());
        EXPECT_EQ(item.payload(), leaf);
    }
    // Left open when the detection goes away.
    TraceFold abandoned(100);
    // Nothing closes these loops, so the destructor meets a million nested detections and has to
    // take them down without recursing. The detection is declared after the Objects and goes away
    // first.
    for (int i = 0; i < depth; ++i)
        abandoned.add(start);
    abandoned.add(leaf);
}

// --- What users rely on ------------------------------------------------------------------------

// A generated trace drawn from small pools, so that equal events recur.
struct Generator {
    // Each shape adds to what event() may produce. Calls has only messages, returns and creations;
    // Decorated adds notes, links, styles, actions and synchronisations; Breakers further adds
    // kinds that do not compare equal, InputLoops adds loop statements instead, and Everything has
    // both. The property test casts a number from 0 to 4 to this type, so the values must stay
    // consecutive.
    enum Shape { Calls, Decorated, Breakers, InputLoops, Everything };

    Generator(Objects& o, unsigned seed, Shape shape) : o(o), random(seed), shape(shape) {
        for (int i = 1; i <= 3; ++i)
            instances.push_back(o.instance(i));
        models = {o.model(5), o.model(6)};
    }

    // Gives 0 to n - 1; n must be positive. The standard fixes the numbers mt19937 produces for a
    // seed, so a failing seed can be run again.
    int pick(int n) { return static_cast<int>(random() % n); }
    bool chance(int percent) { return pick(100) < percent; }

    TDFInstance* someInstance() { return instances[pick(3)]; }

    // Builds a message without putting it into the trace; that is left to event(). Three times in
    // ten, once there is one, the target is the newest created lifeline, so that creating and
    // later messages to the same lifeline meet.
    TDFMessage* someMessage() {
        TDFInstance* target = !created.empty() && chance(30) ? created.back() : someInstance();
        TDFMessage* message = o.message(models[pick(2)], someInstance(), target);
        if (shape != Calls && chance(20))
            message->setNote(
                o.note(chance(50) ? QStringLiteral("n") : QStringLiteral("o"), message));
        // Mostly no link at all, otherwise an empty one or a text, so that generated traces
        // contain the difference between a null and an empty link.
        if (shape != Calls && chance(15))
            message->setLink(chance(50) ? QStringLiteral("") : QStringLiteral("f:1"));
        if (shape != Calls && chance(15))
            message->setStyle(chance(50) ? &o.style1 : &o.style2);
        return message;
    }

    void event(std::vector<TDFObject*>& out) {
        // With the range cut to 0 to 2 the Calls shape reaches only the first two branches, calls
        // and creations. The other shapes draw from ten values, and those a shape does not allow
        // end at the return below the switch.
        const int what = pick(shape == Calls ? 3 : 10);
        switch (what) {
        case 0:
        case 1: {
            TDFMessage* message = someMessage();
            out.push_back(message);
            if (chance(70))
                out.push_back(o.returnOf(message));
            return;
        }
        case 2: {
            // A message that creates a new lifeline, which is written first; later messages
            // may go to it.
            TDFInstance* lifeline = o.instance(100 + static_cast<int>(out.size()));
            TDFMessage* message = o.message(models[pick(2)], someInstance(), lifeline);
            // Both marks are needed: the lifeline uses its creationMessage to write the message,
            // and createdTarget keeps the message from being folded with a later one.
            lifeline->creationMessage = message;
            message->createdTarget = true;
            created.push_back(lifeline);
            out.push_back(lifeline);
            out.push_back(message);
            if (chance(70))
                out.push_back(o.returnOf(message));
            return;
        }
        case 3:
            out.push_back(o.action(chance(50) ? QStringLiteral("a") : QStringLiteral("b"),
                                   chance(70) ? someInstance() : nullptr));
            return;
        case 4:
            out.push_back(o.note(QStringLiteral("t"), chance(50) ? someInstance() : nullptr));
            return;
        case 5:
            out.push_back(o.sync(QStringLiteral("s"), {someInstance(), nullptr}));
            return;
        case 6:
            if (shape == Breakers || shape == Everything) {
                const std::function<TDFObject*()> breakers[] = {
                    [&] { return o.keep(factory().createGlyph()); },
                    [&] { return o.keep(factory().createTriggerStart()); },
                    [&] {
                        TDFInstanceDelete* deletion = o.keep(factory().createInstanceDelete());
                        deletion->instance = someInstance();
                        return deletion;
                    },
                };
                out.push_back(breakers[pick(3)]());
                return;
            }
            break;
        case 7:
            if (shape == InputLoops || shape == Everything) {
                // Counts run from 0 to 3. The 0 checks that a loop of no iteration is taken as one
                // round by both expansions.
                out.push_back(o.loopStart(static_cast<unsigned>(pick(4))));
                return;
            }
            break;
        case 8:
            if (shape == InputLoops || shape == Everything) {
                // Nothing ensures that a loop is open here, so a trace may hold stray ends, just
                // as it may leave loops open at its end.
                out.push_back(o.loopEnd(chance(50) ? someInstance() : nullptr));
                return;
            }
            break;
        default:
            break;
        }
        // The message made here is not in the trace, only its return is: a return whose message
        // the detection has not been fed.
        out.push_back(o.returnOf(someMessage()));
    }

    // A trace that repeats runs of itself, as real traces do.
    std::vector<TDFObject*> trace() {
        std::vector<TDFObject*> out;
        // A target from 0 to 59, so some traces are empty. The last run may go beyond it: an event
        // adds up to 3 objects, a run has up to 5 events, and up to 4 copies are made, 60 objects
        // at once.
        const int length = pick(60);
        while (static_cast<int>(out.size()) < length) {
            std::vector<TDFObject*> run;
            const int runLength = 1 + pick(5);
            for (int i = 0; i < runLength; ++i)
                event(run);
            const int copies = 1 + pick(4);
            // The copies are the same pointers, not new objects. Kinds that do not equal even
            // themselves therefore still break a repetition, while the rest should fold.
            for (int c = 0; c < copies; ++c)
                out.insert(out.end(), run.begin(), run.end());
        }
        return out;
    }

    // A reference, so the Objects must outlive the generator; everything the generator makes is
    // owned there.
    Objects& o;
    std::mt19937 random;
    Shape shape;
    std::vector<TDFInstance*> instances;
    std::vector<TDFDBMessage*> models;
    std::vector<TDFInstance*> created;
};

// The messages a reader of a written trace meets, each loop body counted its iterations (a
// loop of none, or one never closed, once).
std::uint64_t writtenMessages(const std::string& text) {
    struct Open {
        std::uint64_t iterations;
        std::uint64_t messages;
    };
    // The bottom entry counts the messages outside of loops and stays on the stack to the end, as
    // in expandInput().
    std::vector<Open> open{{1, 0}};
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 looks only at the start of the line, so it is a test for the
        // prefix and does not search the rest.
        if (line.rfind("LS ", 0) == 0) {
            const std::uint64_t iterations = std::stoull(line.substr(3));
            open.push_back({iterations == 0 ? 1 : iterations, 0});
        } else if (line == "LE" && open.size() > 1) {
            const Open inner = open.back();
            open.pop_back();
            // Multiplies on the way out, so nested counts work together: one message in LS 3
            // inside LS 2 gives 3 when the inner loop ends and 6 when the outer does. Working with
            // numbers instead of repeating the lines keeps large counts cheap.
            open.back().messages += inner.iterations * inner.messages;
        } else if (line.rfind("ME ", 0) == 0) {
            ++open.back().messages;
        }
    }
    // What is left has no LE in the text, so its messages are added once without regard to the
    // count of its LS line, matching expandInput().
    while (open.size() > 1) {
        const Open inner = open.back();
        open.pop_back();
        open.back().messages += inner.messages;
    }
    return open.back().messages;
}

// A loop end with no loop open; the reader refuses it, so only fed objects have one.
bool hasStrayLoopEnd(const std::vector<TDFObject*>& objects) {
    // Counts the loops open at each point. The decrement happens after the comparison with 0, so
    // the count would fall below zero only in the step that already returns true.
    int open = 0;
    for (const TDFObject* object : objects) {
        if (object->kind == ObjectKind::LoopStart)
            ++open;
        else if (object->kind == ObjectKind::LoopEnd && open-- == 0)
            return true;
    }
    return false;
}

// The same event: the very object (events that never compare equal stay themselves), or an
// equal one.
bool sameEvent(const TDFObject* a, const TDFObject* b) {
    return a == b || TraceFold::objectsEqual(a, b);
}

TEST(TraceFold, ExpandsBackToTheEventsOfGeneratedTraces) {
    const int limits[] = {1, 2, 5, 100};
    // The remainder picks the shape and the quotient the limit, so any 20 seeds in a row cover all
    // 20 combinations, and 1500 seeds give 75 traces to each. The small limits check that runs
    // longer than allowed still come through intact.
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        const auto shape = static_cast<Generator::Shape>(seed % 5);
        const int maxPatternLength = limits[(seed / 5) % 4];
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " shape " << shape << " max " << maxPatternLength);
        // New for each seed, so the objects of one trace are freed before the next is made and no
        // lifeline or model carries over.
        Objects o;
        Generator generator(o, seed, shape);
        const std::vector<TDFObject*> input = generator.trace();

        TraceFold detection(maxPatternLength);
        feed(detection, input);
        std::vector<const TDFObject*> folded;
        expand(detection.items(), detection.size(), folded);
        const std::vector<const TDFObject*> expected = expandInput(input);
        // Must hold before the loop below, which uses one index for both lists. A repetition
        // counted once too often or too rarely already shows here.
        ASSERT_EQ(folded.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_TRUE(sameEvent(expected[i], folded[i])) << "at event " << i;

        // Written, the trace holds the input's messages, no more and no fewer.
        if (hasStrayLoopEnd(input))
            continue;
        // Counted over the expanded input, so that a message in a loop of 3 adds 3. A creating
        // message counts once, although the text holds it in the place of its lifeline; written by
        // both, or by neither, it would make the numbers differ.
        std::uint64_t messages = 0;
        for (const TDFObject* event : expected)
            messages += event->kind == ObjectKind::Message;
        EXPECT_EQ(writtenMessages(written(detection)), messages);
    }
}

} // namespace
