// The geometry of a diagram drawn as a picture.
//
// Lifelines stand in columns of one width, in participant order; every event takes a row below
// the one before, as high as its text needs, so one pass over the events places everything.
// Activation bars and loop frames are found in the same pass: a bar runs from the row of the
// message that opens it to the row of the return that closes it, a frame from its start row
// to its end row and around what was drawn inside it, with a margin per level of nesting. The
// picture may extend left of the first column (deeply nested frames); its view box says where
// it starts.
#pragma once

#include "diagram.h"

#include <QStringList>

#include <vector>

// The widest or tallest picture drawn, in pixels. Browsers lay pages out in fixed-point units
// that end at about 17 (Firefox) and 33 (Chromium) million pixels; half the smaller stays
// clear of both.
constexpr int maxDiagramSize = 8388607;

struct SvgLayout {
    int left = 0;
    int width = 0;
    int height = 0;
    int columnWidth = 0;
    // Per participant: the lifeline's x, the top of its head box, the head's height, where the
    // lifeline ends and whether a deletion ends it there.
    std::vector<int> x;
    std::vector<int> headTop;
    std::vector<int> headHeight;
    std::vector<int> lineEnd;
    std::vector<char> deleted;
    // Per event: the y of its row (an arrow's line, a box's top, a frame's edge), and its
    // horizontal span: an arrow's start and tip, a box's left and right edge, a glyph's
    // marker (x1 only).
    std::vector<int> y;
    std::vector<int> x1;
    std::vector<int> x2;
    // Per event: the start and the baseline of its one-line label (messages, calls, glyphs).
    std::vector<int> labelX;
    std::vector<int> labelY;
    struct Bar {
        int participant;
        int top;
        int bottom;
        int depth;
        int thread;
    };
    std::vector<Bar> bars;
    struct Frame {
        int left;
        int right;
        int top;
        int bottom;
        int startEvent;
        // -1 when the loop goes on after the window.
        int endEvent;
    };
    std::vector<Frame> frames;
    // Top of the thread legend.
    int legendTop = 0;
};

SvgLayout layOut(const Diagram& diagram);

// The lines shown in a note or an action box.
QStringList boxLines(const DiagramEvent& event);
// The text of a participant's head, cut to fit.
QString headText(const Participant& participant);

// Fixed measures shared by the layout and the drawing.
namespace svgsize {
constexpr int margin = 20;
constexpr int barHalfWidth = 5;
constexpr int barStep = 4;
constexpr int maxBarDepth = 8;
constexpr int selfWidth = 36;
constexpr int lostLength = 60;
constexpr int framePad = 10;
constexpr int boxPad = 6;
constexpr int lineGap = 3;
// An arrowhead's length along its arrow; it is as wide (the markers of SvgStyles).
constexpr int headLength = 9;
// Between a label and what it labels.
constexpr int labelGap = 6;
} // namespace svgsize
