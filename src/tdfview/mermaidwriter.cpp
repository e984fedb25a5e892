// Writing Mermaid: one statement per line, texts escaped by mermaidText.
#include "mermaidwriter.h"

#include "objects.h"
#include "textforms.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Turns a finished diagram into Mermaid text in one forward pass: the lifelines are declared
// first, then the events are written in order, then the activations still open are closed. Every
// statement is appended to one output string. Two pieces of state link the events: a count of open
// activations per lifeline, which pairs each activate with a deactivate, and a mark per event by
// which a Return tells a later Delete that its destroy statement is already written. The id here
// stands for noParticipant; lifelines are P and a number, so the two cannot clash.
const QString border = QStringLiteral("PX");

bool endsNowhere(const DiagramEvent& event) {
    switch (event.kind) {
    case EventKind::Message:
    case EventKind::Call:
    case EventKind::Return:
        return event.from == noParticipant || event.to == noParticipant;
    default:
        return false;
    }
}

// Mermaid reads the word "end" as the end of a block in more places than a message text; in a
// participant's name its first letter is written as a code.
QString withoutKeyword(QString name) {
    // Whole words in lower case only: "front end" becomes "front #101;nd", while "backend" and
    // "End" stay. It runs after mermaidText, so the code's own # and ; are not escaped again.
    static const QRegularExpression word(QStringLiteral("\\bend\\b"));
    name.replace(word, QStringLiteral("#101;nd"));
    return name;
}

class Mermaid {
public:
    explicit Mermaid(const Diagram& diagram) : diagram_(diagram) {}

    QString write() {
        line(QStringLiteral("sequenceDiagram"));
        // Declaring every lifeline up front, even one created later, fixes the column order to the
        // participant order.
        for (size_t i = 0; i < diagram_.participants.size(); ++i)
            line(QStringLiteral("participant %1 as %2")
                     .arg(id(static_cast<int>(i)),
                          withoutKeyword(mermaidText(elided(diagram_.participants[i].name)))));
        // Declared last, so the border column stands right of the lifelines, and left out when no
        // arrow needs it.
        if (std::any_of(diagram_.events.begin(), diagram_.events.end(), endsNowhere))
            line(QStringLiteral("participant %1 as %2").arg(border, QString(QChar(0x2026))));
        // Indexed by event and by participant, so both must have their sizes before the first
        // event is written.
        destroyedBefore_.assign(diagram_.events.size(), 0);
        open_.assign(diagram_.participants.size(), 0);
        for (size_t i = 0; i < diagram_.events.size(); ++i)
            write(static_cast<int>(i), diagram_.events[i]);
        closeOpenActivations();
        return out_;
    }

private:
    static QString id(int participant) {
        return participant == noParticipant ? border : QStringLiteral("P%1").arg(participant);
    }

    void line(const QString& text) {
        out_ += text;
        out_ += QLatin1Char('\n');
    }

    void activate(int participant) {
        line(QStringLiteral("activate ") + id(participant));
        ++open_[participant];
    }

    // The count must be above zero, since Mermaid rejects ending an activation that is not open.
    // Delete and the final closing test it; Return relies on the event's deactivates flag.
    void deactivate(int participant) {
        line(QStringLiteral("deactivate ") + id(participant));
        --open_[participant];
    }

    // Mermaid draws an activation bar only once it is closed: the calls still open at the end
    // of the window end there.
    void closeOpenActivations() {
        for (size_t participant = 0; participant < open_.size(); ++participant)
            while (open_[participant] > 0)
                deactivate(static_cast<int>(participant));
    }

    // Message texts need at least one character after the colon.
    void arrow(const DiagramEvent& event, const char* shape, const QString& text) {
        const QString shown = mermaidText(text);
        // The arg call with several strings fills all places in one pass, so a "%1" inside a
        // message text stays as it is.
        line(QStringLiteral("%1%2%3: %4")
                 .arg(id(event.from), QLatin1String(shape), id(event.to),
                      shown.isEmpty() ? QStringLiteral(" ") : shown));
    }

    // The deletion among the next events that names this return as its destructor's, when
    // the return comes from the deleted lifeline.
    int deletionAfter(int index, const DiagramEvent& event) const {
        // Without the object test, a null object would match any single deletion of this lifeline
        // that names no destructor return.
        if (event.kind != EventKind::Return || !event.object || event.from == noParticipant)
            return -1;
        // Looks at three events at most, clipped to the list: with 9 events and index 7, only
        // event 8 is examined.
        const int last = std::min(static_cast<int>(diagram_.events.size()) - 1, index + 3);
        for (int i = index + 1; i <= last; ++i) {
            const DiagramEvent& next = diagram_.events[i];
            // The mark covers a whole Delete event, so it may be set only when that event deletes
            // this one lifeline.
            if (next.kind == EventKind::Delete && next.destructorReturn == event.object &&
                next.participants.size() == 1 && next.participants[0] == event.from)
                return i;
        }
        return -1;
    }

    void write(int index, const DiagramEvent& event) {
        switch (event.kind) {
        case EventKind::Create:
            return;
        case EventKind::Activate:
            activate(event.to);
            return;
        case EventKind::Message:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            arrow(event, "->>", event.text);
            if (event.activates)
                activate(event.to);
            return;
        case EventKind::Call:
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            arrow(event, "-)", event.text);
            return;
        case EventKind::Return: {
            if (event.from == noParticipant && event.to == noParticipant)
                return;
            const int deletion = deletionAfter(index, event);
            if (deletion >= 0) {
                // Mermaid ties destroy to the message that follows it, so this line must come
                // directly before the return's arrow.
                line(QStringLiteral("destroy ") + id(event.from));
                destroyedBefore_[deletion] = 1;
            }
            arrow(event, "-->>", event.text);
            // After the arrow, so that the bar reaches down to the return.
            if (event.deactivates)
                deactivate(event.from);
            return;
        }
        case EventKind::Note:
            note(event, event.attachedToPrevious ? "right of" : "over");
            return;
        case EventKind::Glyph:
            note(event, "right of");
            return;
        case EventKind::Action:
            note(event, "over");
            return;
        case EventKind::Sync: {
            // With an empty list minmax_element gives the end iterator, which must not be
            // dereferenced.
            if (event.participants.empty())
                return;
            // Mermaid spans a note over at most two participants: the outermost ones.
            const auto [low, high] =
                std::minmax_element(event.participants.begin(), event.participants.end());
            // Participants 4, 1 and 2 give "P1,P4"; a single participant gives just its own id.
            QString where = id(*low);
            if (*high != *low)
                where += QLatin1Char(',') + id(*high);
            line(QStringLiteral("Note over %1: %2").arg(where, text(event.text)));
            return;
        }
        case EventKind::Delete:
            // A deletion ends the activations of its lifelines.
            for (int participant : event.participants) {
                // With no return to carry the destroy, a crossed arrow from the lifeline to itself
                // serves as the message it needs.
                if (!destroyedBefore_[index]) {
                    line(QStringLiteral("destroy ") + id(participant));
                    line(QStringLiteral("%1-x%1: %2").arg(id(participant), QString(QChar(0x2715))));
                }
                while (open_[participant] > 0)
                    deactivate(participant);
            }
            return;
        case EventKind::LoopStart:
            line(QStringLiteral("loop ") + mermaidText(frameLabel(event)));
            return;
        case EventKind::LoopEnd:
            // Written for a loop that goes on after the window too, because the block must be
            // closed either way.
            line(QStringLiteral("end"));
            return;
        }
    }

    static QString text(const QString& value) {
        const QString shown = mermaidText(value);
        return shown.isEmpty() ? QStringLiteral(" ") : shown;
    }

    void note(const DiagramEvent& event, const char* where) {
        if (event.to == noParticipant && diagram_.participants.empty())
            return;
        // A note without a lifeline goes to the first one, as Mermaid places notes only relative
        // to participants.
        const int participant = event.to != noParticipant ? event.to : 0;
        line(QStringLiteral("Note %1 %2: %3")
                 .arg(QLatin1String(where), id(participant), text(event.text)));
    }

    // Held by reference, so the diagram must outlive the writer.
    const Diagram& diagram_;
    QString out_;
    std::vector<char> destroyedBefore_;
    // Per participant, the activations written and not yet closed.
    std::vector<int> open_;
};

} // namespace

QString writeMermaid(const Diagram& diagram) {
    return Mermaid(diagram).write();
}
