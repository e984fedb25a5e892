// Writing PlantUML: one statement per line, texts escaped by plantUmlText.
#include "plantumlwriter.h"

#include "style.h"
#include "svgstyles.h"
#include "textforms.h"

#include <algorithm>

namespace {

// Builds PlantUML text by walking the events once and appending statements to one string. Two
// pieces of state link neighbouring statements: whether the last line was an arrow, which decides
// how an attached note is written, and an activation held back until the notes on its arrow are
// out. Statements go through line(), which clears the arrow flag, and arrowLine() sets it again
// afterwards. The functions ahead of the class turn styles into colours, line options and arrow
// heads.
QString id(int participant) {
    return QStringLiteral("P%1").arg(participant);
}

QString hex(const RGBValue& value) {
    // Out-of-range parts are clamped so that each fills exactly two digits: 300 becomes "ff" and
    // -5 becomes "00".
    auto clamp = [](int c) { return std::min(255, std::max(0, c)); };
    return QStringLiteral("#%1%2%3")
        .arg(clamp(value.red), 2, 16, QLatin1Char('0'))
        .arg(clamp(value.green), 2, 16, QLatin1Char('0'))
        .arg(clamp(value.blue), 2, 16, QLatin1Char('0'));
}

// The arrow between two lifelines: "->", "-[#c00000,dashed]>>", "-->", ...
QString arrow(const Style* style, bool dashed) {
    // Without a style the result is a plain "->" or "-->". The options stand after the first dash
    // and the second dash follows them, so a dashed arrow in a dotted style becomes "-[dotted]->".
    QString head = QStringLiteral(">");
    QStringList options;
    if (style) {
        if (style->arrow == OPEN_ARROW)
            head = QStringLiteral(">>");
        else if (style->arrow == HALF_ARROW)
            head = QStringLiteral("\\");
        // Black is left out as the colour an arrow has anyway.
        if (!(style->lineColor == RGBValue(0, 0, 0)))
            options << hex(style->lineColor);
        // Dotted is written even for a dashed arrow, since it changes the look. The other broken
        // line styles become "dashed", and only where the double dash doesn't already say so.
        if (style->lineStyle == DOT_LINE)
            options << QStringLiteral("dotted");
        else if (style->lineStyle != SOLID_LINE && !dashed)
            options << QStringLiteral("dashed");
    }
    QString shaft = QStringLiteral("-");
    if (!options.isEmpty())
        shaft += QLatin1Char('[') + options.join(QLatin1Char(',')) + QLatin1Char(']');
    if (dashed)
        shaft += QLatin1Char('-');
    return shaft + head;
}

// The result starts with its own blank, so callers can append it directly. A missing style or a
// white background gives an empty string and leaves the colour to PlantUML.
QString colourOption(const Style* style) {
    if (!style || style->backgroundColor == RGBValue(255, 255, 255))
        return QString();
    return QLatin1Char(' ') + hex(style->backgroundColor);
}

class PlantUml {
public:
    explicit PlantUml(const Diagram& diagram) : diagram_(diagram) {}

    QString write() {
        line(QStringLiteral("@startuml"));
        for (size_t i = 0; i < diagram_.participants.size(); ++i) {
            const Participant& participant = diagram_.participants[i];
            // All three texts are filled in one pass, so a "%2" inside a participant's name is not
            // taken for a place to fill.
            line(QStringLiteral("participant \"%1\" as %2%3")
                     .arg(plantUmlText(elided(participant.name)), id(static_cast<int>(i)),
                          colourOption(participant.style)));
        }
        for (const DiagramEvent& event : diagram_.events) {
            // A note on the arrow must follow it directly, so the activation the arrow opens
            // waits behind the note.
            const bool onArrow = event.kind == EventKind::Note && event.attachedToPrevious;
            // For a message that activates P1 and has a note, the order becomes arrow, "note
            // right", "activate P1". Any other event first writes the waiting activation, so one
            // slot is enough: a second message can't overwrite the first one's.
            if (!onArrow)
                flushActivation();
            write(event);
        }
        // Writes the activation of a message that was the last event or was followed only by its
        // notes.
        flushActivation();
        line(QStringLiteral("@enduml"));
        return out_;
    }

private:
    void line(const QString& text) {
        out_ += text;
        out_ += QLatin1Char('\n');
        // Cleared for every statement, so a note counts as directly behind an arrow only when
        // nothing was written in between.
        lastWasArrow_ = false;
    }

    // Does nothing when no activation waits. That also covers an activating message that ends at
    // the border, because its stored target is noParticipant.
    void flushActivation() {
        if (pendingActivation_ == noParticipant)
            return;
        activate(pendingActivation_, pendingThread_);
        pendingActivation_ = noParticipant;
    }

    // In the running thread's colour, as the picture draws it.
    void activate(int participant, int thread) {
        QString text = QStringLiteral("activate ") + id(participant);
        // A negative thread writes no colour.
        if (thread >= 0)
            text += QLatin1Char(' ') + QString::fromLatin1(SvgStyles::threadFill(thread));
        line(text);
    }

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
        // This must come after line(), which has just cleared the flag.
        lastWasArrow_ = true;
    }

    void write(const DiagramEvent& event) {
        switch (event.kind) {
        case EventKind::Create:
            line(QStringLiteral("create ") + id(event.to));
            return;
        // A bare activation has no arrow for a note to follow, so it is written at once instead of
        // waiting.
        case EventKind::Activate:
            activate(event.to, event.thread);
            return;
        case EventKind::Message:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            arrowLine(event, arrow(event.style, false), true);
            if (event.activates) {
                // Only stored here; flushActivation() writes it before the next event that is not
                // an attached note.
                pendingActivation_ = event.to;
                pendingThread_ = event.thread;
            }
            return;
        case EventKind::Call:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            arrowLine(event, QStringLiteral("->>"), true);
            return;
        case EventKind::Return:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            // A return takes the dashed shaft and carries no text of its own.
            arrowLine(event, arrow(event.style, true), false);
            if (event.deactivates)
                line(QStringLiteral("deactivate ") + id(event.from));
            return;
        case EventKind::Note:
            // An attached note still goes over its lifeline when another statement came after the
            // arrow, such as an earlier note or the deactivate of a return.
            if (event.attachedToPrevious && lastWasArrow_)
                line(QStringLiteral("note right%1 : %2")
                         .arg(colourOption(event.style), plantUmlText(event.text)));
            else
                over(QStringLiteral("note"), event);
            return;
        case EventKind::Glyph:
            // The three note shapes keep the kinds apart: hnote is a hexagon, rnote a rectangle
            // and note the usual folded sheet.
            over(QStringLiteral("hnote"), event);
            return;
        case EventKind::Action:
            over(QStringLiteral("rnote"), event);
            return;
        case EventKind::Sync: {
            // minmax_element on an empty list would give iterators that can't be read, so a sync
            // without participants is dropped first.
            if (event.participants.empty())
                return;
            // A note spans at most two participants: the outermost ones.
            const auto [low, high] =
                std::minmax_element(event.participants.begin(), event.participants.end());
            // Participants 5, 2 and 3 give "P2, P5"; when lowest and highest are the same, one
            // name is enough.
            QString where = id(*low);
            if (*high != *low)
                where += QStringLiteral(", ") + id(*high);
            line(QStringLiteral("hnote over %1%2 : %3")
                     .arg(where, colourOption(event.style), plantUmlText(event.text)));
            return;
        }
        case EventKind::Delete:
            for (int participant : event.participants)
                line(QStringLiteral("destroy ") + id(participant));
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
        // The colour has to stand between the place and the colon, as in "note over P1 #ffe0b3 :
        // text", or it would become part of the text.
        const QString where = event.to != noParticipant ? QStringLiteral(" over ") + id(event.to)
                                                        : QStringLiteral(" across");
        line(shape + where + colourOption(event.style) + QStringLiteral(" : ") +
             plantUmlText(event.text));
    }

    const Diagram& diagram_;
    QString out_;
    bool lastWasArrow_ = false;
    // noParticipant means that no activation waits; the thread below has a meaning only while one
    // does.
    int pendingActivation_ = noParticipant;
    int pendingThread_ = -1;
};

} // namespace

// The writer serves one call, since its output and pending state are never reset.
QString writePlantUml(const Diagram& diagram) {
    return PlantUml(diagram).write();
}
