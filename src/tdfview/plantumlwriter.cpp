// Writing PlantUML: one statement per line, texts escaped by plantUmlText.
#include "plantumlwriter.h"

#include "style.h"
#include "svgstyles.h"
#include "textforms.h"

#include <algorithm>
#include <vector>

namespace {

// Statements refer to a lifeline by its index, P0, P1 and so on, so the displayed name can repeat
// or hold any characters without touching the rest of the text.
QString id(int participant) {
    return QStringLiteral("P%1").arg(participant);
}

// Channels are clamped to 0 to 255 first, so each one fills exactly two hex digits: 192, 0, 0
// gives #c00000, and 300 is written as ff.
QString hex(const RGBValue& value) {
    auto clamp = [](int c) { return std::min(255, std::max(0, c)); };
    return QStringLiteral("#%1%2%3")
        .arg(clamp(value.red), 2, 16, QLatin1Char('0'))
        .arg(clamp(value.green), 2, 16, QLatin1Char('0'))
        .arg(clamp(value.blue), 2, 16, QLatin1Char('0'));
}

// The arrow between two lifelines: "->", "-[#c00000,dashed]>>", "-->", ...
QString arrow(const Style* style, bool dashed) {
    // Without a style this stays a plain head, so a null style gives "->" for a message and "-->"
    // for a return.
    QString head = QStringLiteral(">");
    QStringList options;
    if (style) {
        if (style->arrow == ArrowHead::Open)
            head = QStringLiteral(">>");
        else if (style->arrow == ArrowHead::Half)
            head = QStringLiteral("\\");
        if (!(style->lineColor == RGBValue(0, 0, 0)))
            options << hex(style->lineColor);
        // A dotted style keeps its option on a return too, giving "-[dotted]->". The other broken
        // line styles add "dashed" only when the shaft is not already dashed by its second hyphen.
        if (style->lineStyle == LineStyle::Dot)
            options << QStringLiteral("dotted");
        else if (style->lineStyle != LineStyle::Solid && !dashed)
            options << QStringLiteral("dashed");
    }
    QString shaft = QStringLiteral("-");
    if (!options.isEmpty())
        shaft += QLatin1Char('[') + options.join(QLatin1Char(',')) + QLatin1Char(']');
    // The second hyphen has to come after the bracketed options, because PlantUML reads them from
    // inside the shaft.
    if (dashed)
        shaft += QLatin1Char('-');
    return shaft + head;
}

// The leading space lets callers append the result directly to a statement. White, like a null
// style, yields nothing, so PlantUML's own default fill applies there.
QString colourOption(const Style* style) {
    if (!style || style->backgroundColor == RGBValue(255, 255, 255))
        return QString();
    return QLatin1Char(' ') + hex(style->backgroundColor);
}

// Turns the events into statements in a single pass. Three pieces of state carry over between
// events: whether the last line was an arrow, whether any arrow has been written yet, and an
// activation still waiting to be opened. The object keeps a reference to the diagram and appends
// to its output, so it is meant for one call of write().
class PlantUml {
public:
    explicit PlantUml(const Diagram& diagram) : diagram_(diagram) {}

    QString write() {
        line(QStringLiteral("@startuml"));
        for (size_t i = 0; i < diagram_.participants.size(); ++i) {
            const Participant& participant = diagram_.participants[i];
            line(QStringLiteral("participant \"%1\" as %2%3")
                     .arg(plantUmlText(elided(participant.name)), id(static_cast<int>(i)),
                          colourOption(participant.style)));
        }
        // Must be sized before the first event, since activate() and destroy() index it by
        // participant.
        initialActivations_.assign(diagram_.participants.size(), 0);
        for (size_t i = 0; i < diagram_.events.size(); ++i) {
            const DiagramEvent& event = diagram_.events[i];
            // A note on the arrow must follow it directly, so the activation the arrow opens
            // waits behind the note.
            const bool onArrow = event.kind == EventKind::Note && event.attachedToPrevious;
            if (!onArrow)
                flushActivation();
            write(static_cast<int>(i), event);
        }
        // When the last event is an activating message, or a note attached to one, no later event
        // would flush its activation.
        flushActivation();
        line(QStringLiteral("@enduml"));
        return out_;
    }

private:
    // Every statement goes through here, and each one clears lastWasArrow_. That is why
    // arrowLine() sets the flag after its own call to line().
    void line(const QString& text) {
        out_ += text;
        out_ += QLatin1Char('\n');
        lastWasArrow_ = false;
    }

    // Does nothing when no activation waits. The pending value is cleared after use, so an
    // activation is opened once even though this runs before nearly every event.
    void flushActivation() {
        if (pendingActivation_ == noParticipant)
            return;
        activate(pendingActivation_, pendingThread_);
        pendingActivation_ = noParticipant;
    }

    // In the running thread's colour, as the picture draws it.
    void activate(int participant, int thread) {
        QString text = QStringLiteral("activate ") + id(participant);
        // A negative thread means no colour is written, and PlantUML picks its own. destroy()
        // relies on this by passing -1.
        if (thread >= 0)
            text += QLatin1Char(' ') + QString::fromLatin1(SvgStyles::threadFill(thread));
        line(text);
        // Counting stops at the first arrow, because destroy() reads the counts only until then.
        if (!arrowWritten_)
            ++initialActivations_[participant];
    }

    // Must agree with the cases in write() that reach arrowLine(): a message, call or return with
    // at least one real end. If the two differ, nextArrowReaches() looks at the wrong arrow.
    static bool writesArrow(const DiagramEvent& event) {
        switch (event.kind) {
        case EventKind::Message:
        case EventKind::Call:
        case EventKind::Return:
            return event.from != noParticipant || event.to != noParticipant;
        default:
            return false;
        }
    }

    // PlantUML wants the arrow after "create" to reach the new lifeline, from another one or
    // from the border. A lifeline that the trace creates and that sends first (the new
    // lifeline becomes current) is not marked created: its head then stands at the top.
    bool nextArrowReaches(int index, int participant) const {
        // Scans forward past events that draw no arrow, such as notes and activations. After the
        // creation of P2, an arrow from P0 to P2 gives true, while one from P2 to P0, or from P2
        // to itself, gives false.
        for (size_t i = static_cast<size_t>(index) + 1; i < diagram_.events.size(); ++i) {
            const DiagramEvent& next = diagram_.events[i];
            // Another creation before the next arrow ends the search, so of two creations in a row
            // only the later one can be announced.
            if (next.kind == EventKind::Create)
                return false;
            if (!writesArrow(next))
                continue;
            // With the border at one end, either direction counts, so both "[-> P2" and "P2 ->]"
            // qualify for P2.
            if (next.from == noParticipant || next.to == noParticipant)
                return next.from == participant || next.to == participant;
            return next.to == participant && next.from != participant;
        }
        // No arrow follows at all, so there is nothing a create statement could attach to.
        return false;
    }

    // Before the first arrow, PlantUML ends only a lifeline that is active: one that is not
    // gets an activation for its deletion to end.
    void destroy(int participant) {
        // With no arrow written and a count of 0, activate() raises the count to 1 and the
        // decrement below returns it to 0. A lifeline that is already active skips the extra
        // activation and just loses one.
        if (!arrowWritten_ && initialActivations_[participant] == 0)
            activate(participant, -1);
        if (!arrowWritten_)
            --initialActivations_[participant];
        line(QStringLiteral("destroy ") + id(participant));
    }

    // Callers make sure at least one end is a lifeline; with both missing the line would have a
    // border on each side and no participant.
    void arrowLine(const DiagramEvent& event, const QString& shape, bool withText) {
        // The diagram border stands for a missing end: "[-> P0", "P0 ->]".
        const QString from =
            event.from != noParticipant ? id(event.from) + QLatin1Char(' ') : QStringLiteral("[");
        const QString to =
            event.to != noParticipant ? QLatin1Char(' ') + id(event.to) : QStringLiteral("]");
        QString text = from + shape + to;
        if (withText)
            text += QStringLiteral(" : ") + plantUmlText(event.text);
        line(text);
        lastWasArrow_ = true;
        arrowWritten_ = true;
    }

    void write(int index, const DiagramEvent& event) {
        switch (event.kind) {
        case EventKind::Create:
            // When this is false nothing is written for the creation, and the lifeline simply runs
            // from its declaration at the top.
            if (nextArrowReaches(index, event.to))
                line(QStringLiteral("create ") + id(event.to));
            return;
        case EventKind::Activate:
            activate(event.to, event.thread);
            return;
        case EventKind::Message:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            arrowLine(event, arrow(event.style, false), true);
            // The activation is only remembered here and written before the next event that is not
            // an attached note. A message to the border stores noParticipant, which
            // flushActivation() treats as nothing waiting.
            if (event.activates) {
                pendingActivation_ = event.to;
                pendingThread_ = event.thread;
            }
            return;
        case EventKind::Call:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            // Calls use a fixed open head and ignore the event's style, unlike messages and
            // returns.
            arrowLine(event, QStringLiteral("->>"), true);
            return;
        case EventKind::Return:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            // A return carries no text, even when the event has some.
            arrowLine(event, arrow(event.style, true), false);
            if (event.deactivates)
                line(QStringLiteral("deactivate ") + id(event.from));
            return;
        case EventKind::Note:
            // Only the first note after an arrow can attach to it: writing that note clears
            // lastWasArrow_, so a second attached note is placed over its lifeline instead.
            if (event.attachedToPrevious && lastWasArrow_)
                line(QStringLiteral("note right%1 : %2")
                         .arg(colourOption(event.style), plantUmlText(event.text)));
            else
                over(QStringLiteral("note"), event);
            return;
        case EventKind::Glyph:
            over(QStringLiteral("hnote"), event);
            return;
        case EventKind::Action:
            over(QStringLiteral("rnote"), event);
            return;
        case EventKind::Sync: {
            // An empty list must leave here, because minmax_element would return end iterators
            // that cannot be read.
            if (event.participants.empty())
                return;
            // A note spans at most two participants: the outermost ones.
            const auto [low, high] =
                std::minmax_element(event.participants.begin(), event.participants.end());
            // Participants 3, 1 and 4 give "P1, P4"; a single participant gives just its own id,
            // without a range.
            QString where = id(*low);
            if (*high != *low)
                where += QStringLiteral(", ") + id(*high);
            line(QStringLiteral("hnote over %1%2 : %3")
                     .arg(where, colourOption(event.style), plantUmlText(event.text)));
            return;
        }
        case EventKind::Delete:
            // Each deleted lifeline gets its own statement, and destroy() adjusts the counts for
            // each one separately.
            for (int participant : event.participants)
                destroy(participant);
            return;
        case EventKind::LoopStart:
            line(QStringLiteral("loop ") + plantUmlText(frameLabel(event)));
            return;
        case EventKind::LoopEnd:
            line(QStringLiteral("end"));
            return;
        }
    }

    // A note over the lifeline, or across the diagram when the event has none.
    void over(const QString& shape, const DiagramEvent& event) {
        const QString where = event.to != noParticipant ? QStringLiteral(" over ") + id(event.to)
                                                        : QStringLiteral(" across");
        line(shape + where + colourOption(event.style) + QStringLiteral(" : ") +
             plantUmlText(event.text));
    }

    // Held by reference, so the diagram must outlive this object; writePlantUml() uses it within
    // one expression.
    const Diagram& diagram_;
    QString out_;
    bool lastWasArrow_ = false;
    bool arrowWritten_ = false;
    // Per lifeline, the activations written before the first arrow and not yet ended.
    std::vector<int> initialActivations_;
    // The target and thread of the last activating message, kept until flushActivation(). One slot
    // is enough, because write() flushes before handling the next message.
    int pendingActivation_ = noParticipant;
    int pendingThread_ = -1;
};

} // namespace

QString writePlantUml(const Diagram& diagram) {
    return PlantUml(diagram).write();
}
