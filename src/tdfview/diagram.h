// The sequence diagram of a window of a trace, apart from any output format.
//
// The builder reads the trace objects of the window once and says what the diagram shows:
// lifelines in the order they appear, and one event per element (a message, a return, a note,
// a loop frame's start or end, ...), each with its participants, its text and its style. The
// trace's own rules live here once: which lifeline a note or glyph belongs to, which text and
// style an element shows (its own, else the inherited one, else the configuration's default
// for its kind of element), when a lifeline is active and in which thread's colour, and how
// the loops and calls left open at the window's edges are closed. The output formats only lay
// the events out and write them.
#pragma once

#include "config.h"
#include "window.h"

#include <QString>

#include <cstdint>
#include <vector>

class Style;
class TCFConfig;
class TDFInstance;
class TDFMessage;
class TDFObject;

// No participant: the border of the diagram (a message from or to nowhere).
constexpr int noParticipant = -1;

struct Participant {
    // Null for the world actor.
    const TDFInstance* instance = nullptr;
    QString name;
    const Style* style = nullptr;
    // The lifeline begins at its Create event rather than at the top of the diagram.
    bool createdInWindow = false;
    bool world = false;
};

enum class EventKind {
    Create,    // a lifeline's head, where the trace creates it
    Activate,  // a lifeline already active when the window starts
    Message,   // from -> to; to may be noParticipant
    Call,      // an asynchronous call; to is where its message went, if anywhere
    Return,    // from (the callee) -> to (the caller), dashed
    Note,      // on `to`, or on the message just before when attachedToPrevious
    Glyph,     // a marker on `to`, at the event `anchor` when that is in the diagram
    Action,    // a box on `to`
    Sync,      // across `participants`
    Delete,    // crosses on `participants`
    LoopStart, // a frame opens
    LoopEnd    // the innermost open frame closes
};

struct DiagramEvent {
    explicit DiagramEvent(EventKind kind) : kind(kind) {}

    EventKind kind;
    int from = noParticipant;
    int to = noParticipant;
    // Sync and Delete.
    std::vector<int> participants;
    QString text;
    // Resolved; null means the built-in look (black on white, solid lines, plain arrows).
    const Style* style = nullptr;
    // Thread colour of the activation a Message or Activate opens, 0 to 10; -1 without thread.
    int thread = -1;
    // Message and Activate: the target's lifeline becomes active. Return: the callee's
    // innermost activation that this return closes ends (false when none was opened in the
    // diagram).
    bool activates = false;
    bool deactivates = false;
    // Note and Glyph: the decorated element is the event just before (or two before, behind
    // its note).
    bool attachedToPrevious = false;
    // Glyph: index of the decorated event, or -1.
    int anchor = -1;
    // Return that deactivates: index of the Message or Activate event that opened the
    // activation.
    int opener = -1;
    // Glyph type of the configuration (0 to 3).
    GlyphType glyphType = GlyphType::CallFailed;
    // LoopStart: the iteration count; continued: the loop began before the window. to: the
    // lifeline current at the loop start, when the diagram shows it.
    // LoopEnd: open: the loop ends after the window.
    unsigned iterations = 0;
    bool continued = false;
    bool open = false;
    // LoopStart: the loop's name shows its iteration count already.
    bool countInName = false;
    // LoopStart: its durations, when the trace gives them ("OT time", trace-format.md): from
    // its first event to its last, and its slowest iteration.
    QString timing;
    // The trace object drawn, null for events the window's edges add.
    const TDFObject* object = nullptr;
    // Delete: the return this deletion names as its destructor's, when it is the first
    // deletion to name it.
    const TDFObject* destructorReturn = nullptr;
};

struct Diagram {
    std::vector<Participant> participants;
    std::vector<DiagramEvent> events;
    // Lifeline, activation and delete styles of the configuration's defaults (null for the
    // built-in look).
    const Style* lifelineStyle = nullptr;
    const Style* activationStyle = nullptr;
    // Thread colours used, with the thread's name (or number) for a legend, by colour.
    struct Thread {
        int colour;
        QString name;
    };
    std::vector<Thread> threads;
    TraceWindow window;
};

// The diagram of a window of the trace. config gives the default styles (null: built-in look).
// In a trace with time (one whose objects outside loops do not all have the same time), the
// messages and calls outside loops carry their time, in timeUnit (the trace's "TU").
Diagram buildDiagram(const TCFConfig* config, const ChunkedList<TDFObject*>& objects,
                     const TraceWindow& window, const QString& timeUnit = QString());

// The label of a loop frame: the loop's name (the built-in loop name when the trace gives none)
// and its iteration count, unless the name shows it.
QString loopLabel(const DiagramEvent& loopStart);
// The label in a frame's tab, cut to fit, with the loop's durations after it when known; a
// frame that began before the window says so.
QString frameLabel(const DiagramEvent& loopStart);
