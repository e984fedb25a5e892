// Writing the SVG document from a diagram and its layout.
//
// The body is written first, so that the style sheet in front of it holds only the classes
// the body used.
#include "svgwriter.h"

#include "svgstyles.h"
#include "textforms.h"

#include <algorithm>

using namespace svgsize;

namespace {

// Path data in its short forms: absolute moves and lines, relative steps.
class PathData {
public:
    PathData& M(int x, int y) { return pair('M', x, y); }
    PathData& L(int x, int y) { return pair('L', x, y); }
    PathData& l(int dx, int dy) { return pair('l', dx, dy); }
    PathData& m(int dx, int dy) { return pair('m', dx, dy); }
    PathData& H(int x) { return single('H', x); }
    PathData& V(int y) { return single('V', y); }
    PathData& h(int dx) { return single('h', dx); }
    PathData& v(int dy) { return single('v', dy); }
    PathData& Z() {
        text_ += 'Z';
        return *this;
    }
    // Lets a chain of steps be passed straight to path(). The string belongs to the temporary
    // PathData, so the reference is good only until the end of that statement.
    operator const std::string&() const { return text_; }

private:
    PathData& single(char command, int value) {
        text_ += command;
        text_ += std::to_string(value);
        return *this;
    }
    // Writes "M3 4" for 3 and 4, but "l12-12" for 12 and -12. The first number needs no separator,
    // because the command letter stands before it.
    PathData& pair(char command, int a, int b) {
        single(command, a);
        // A minus sign separates the numbers by itself.
        if (b >= 0)
            text_ += ' ';
        text_ += std::to_string(b);
        return *this;
    }
    std::string text_;
};

// Draws the layout as SVG elements into one string and registers each class it needs with styles_
// on the way. Positions come from the layout, whose y, x1, x2 and label vectors are indexed by
// event and whose x and head vectors are indexed by participant.
class SvgBody {
public:
    SvgBody(const Diagram& diagram, const SvgLayout& layout, SvgStyles& styles)
        : diagram_(diagram), layout_(layout), styles_(styles) {
        out_.reserve(diagram.events.size() * 120 + 4096);
    }

    // Moves the text out, so it is called once, after write().
    std::string take() { return std::move(out_); }

    void write() {
        // Maps a loop's start event to its frame, with -1 for events that have none. It must be
        // filled before the events are drawn, because loopTab() looks its frame up here.
        frameOfStart_.assign(diagram_.events.size(), -1);
        for (size_t i = 0; i < layout_.frames.size(); ++i)
            frameOfStart_[layout_.frames[i].startEvent] = static_cast<int>(i);
        // SVG paints in document order, so this sequence is the stacking: frames at the back, then
        // lifelines, bars, heads, and the events on top. Drawing bars after the events would cover
        // the arrows' ends.
        for (const SvgLayout::Frame& frame : layout_.frames)
            frameOutline(frame);
        lifelines();
        for (const SvgLayout::Bar& bar : layout_.bars)
            activation(bar);
        // Lifelines created inside the window are skipped here; their head is drawn by the Create
        // event, at that event's row.
        for (size_t i = 0; i < diagram_.participants.size(); ++i)
            if (!diagram_.participants[i].createdInWindow)
                head(static_cast<int>(i), layout_.headTop[i]);
        for (size_t i = 0; i < diagram_.events.size(); ++i)
            event(static_cast<int>(i), diagram_.events[i]);
        legend();
    }

private:
    // Appends without escaping, so it is for markup and generated values only. Text from the
    // diagram has to go through text().
    void raw(const char* text) { out_ += text; }
    void raw(const std::string& text) { out_ += text; }
    void num(int value) { out_ += std::to_string(value); }
    void text(const QString& value) { out_ += xmlEscaped(value).toStdString(); }

    // <tag class="name"
    void open(const char* tag, const std::string& name) {
        out_ += '<';
        out_ += tag;
        out_ += " class=\"";
        out_ += name;
        out_ += '"';
    }
    void attribute(const char* name, int value) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        num(value);
        out_ += '"';
    }
    void path(const std::string& name, const std::string& d) {
        open("path", name);
        raw(" d=\"");
        raw(d);
        raw("\"/>");
    }
    void rect(const std::string& name, int x, int y, int width, int height) {
        open("rect", name);
        attribute("x", x);
        attribute("y", y);
        attribute("width", width);
        // A bar that opens and closes on the same row has height 0, which SVG would not draw, so
        // one pixel is the least.
        attribute("height", std::max(1, height));
        raw("/>");
    }

    // One line of text; when it had to be cut, the whole text is its tooltip.
    void label(const std::string& name, int x, int y, const QString& full) {
        const QString shown = elided(full);
        open("text", name);
        attribute("x", x);
        attribute("y", y);
        raw(">");
        // The title has to sit inside the text element, as its child, for viewers to show it as
        // the tooltip.
        if (shown != full) {
            raw("<title>");
            text(full);
            raw("</title>");
        }
        text(shown);
        raw("</text>");
    }

    // Writes all lines into one text element. The first stands directly in it, and each further
    // one is a tspan that returns to x and moves down by one step, relative to the line before.
    void lines(const std::string& name, int x, int top, const QStringList& shown,
               const Style* style) {
        const int step = fontSizeOf(style) + lineGap;
        open("text", name);
        attribute("x", x);
        // SVG places text by its baseline, not its top edge. With a 12 pixel font the baseline
        // lies 10 pixels below top.
        attribute("y", top + fontSizeOf(style) - 2);
        raw(">");
        for (int i = 0; i < shown.size(); ++i) {
            if (i == 0) {
                text(shown[i]);
                continue;
            }
            raw("<tspan");
            attribute("x", x);
            attribute("dy", step);
            raw(">");
            text(shown[i]);
            raw("</tspan>");
        }
        raw("</text>");
    }

    void frameOutline(const SvgLayout::Frame& frame) {
        const DiagramEvent& start = diagram_.events[frame.startEvent];
        const std::string& name = styles_.use(start.style, SvgRole::Line);
        const int l = frame.left;
        const int r = frame.right;
        const int t = frame.top;
        const int b = frame.bottom;
        // A loop that was already running gets only its two sides and no top edge. Otherwise one
        // stroke goes up the left side, across the top and down the right; the bottom is left out
        // in both cases.
        if (start.continued)
            path(name, PathData().M(l, t).V(b).M(r, t).V(b));
        else
            path(name, PathData().M(l, b).V(t).H(r).V(b));
        // The bottom edge is drawn separately because it takes the style of the end event. With a
        // negative endEvent there is no end to show and the frame stays open below.
        if (frame.endEvent >= 0) {
            const DiagramEvent& end = diagram_.events[frame.endEvent];
            path(styles_.use(end.style, SvgRole::Line), PathData().M(l, b).H(r));
        }
    }

    void lifelines() {
        for (size_t i = 0; i < diagram_.participants.size(); ++i) {
            // The line begins at the lower edge of the head, so it does not show through the box
            // or above a lifeline created later.
            const int top = layout_.headTop[i] + layout_.headHeight[i];
            path("ll", PathData().M(layout_.x[i], top).V(layout_.lineEnd[i]));
        }
    }

    void activation(const SvgLayout::Bar& bar) {
        // The outermost bar, at depth 0, is centred on the lifeline; each nested one shifts right
        // by barStep, so the bars below it stay visible.
        const int x = layout_.x[bar.participant] - barHalfWidth + bar.depth * barStep;
        rect(styles_.bar(bar.thread), x, bar.top, 2 * barHalfWidth, bar.bottom - bar.top);
    }

    void head(int participant, int top) {
        const Participant& lifeline = diagram_.participants[participant];
        const QString shown = headText(lifeline);
        // The box is sized from the estimated text width, not from measured fonts, with boxPad on
        // both sides.
        const int width = textWidth(shown, lifeline.style) + 2 * boxPad;
        const int height = layout_.headHeight[participant];
        const int x = layout_.x[participant];
        rect(styles_.use(lifeline.style, SvgRole::Box), x - width / 2, top, width, height);
        open("text", styles_.use(lifeline.style, SvgRole::CentredText));
        attribute("x", x);
        // Sets the baseline so that the text looks centred: in a head 24 high with a 12 pixel font
        // it lies 12 + 6 - 2 = 16 below the top.
        attribute("y", top + height / 2 + fontSizeOf(lifeline.style) / 2 - 2);
        raw(">");
        // headText() may give something other than the plain name; the full name is then kept as
        // the tooltip.
        if (shown != lifeline.name) {
            raw("<title>");
            text(lifeline.name);
            raw("</title>");
        }
        text(shown);
        raw("</text>");
    }

    void arrowLabel(int index, const DiagramEvent& event) {
        label(styles_.use(event.style, SvgRole::Text), layout_.labelX[index], layout_.labelY[index],
              event.text);
    }

    void message(int index, const DiagramEvent& event, SvgRole role) {
        const int y = layout_.y[index];
        const int from = layout_.x1[index];
        // The role chooses the class, and with it the marker and dashes, so messages, calls and
        // returns share this code.
        const std::string& name = styles_.use(event.style, role);
        // A message to itself goes out to the right by selfWidth, down 12 and back to where it
        // began, so the arrow head ends on the same lifeline. The check for noParticipant keeps
        // two missing ends from counting as equal.
        if (event.from != noParticipant && event.from == event.to)
            path(name, PathData().M(from, y).h(selfWidth).v(12).H(from));
        else
            path(name, PathData().M(from, y).H(layout_.x2[index]));
        // Returns are drawn without text, as in the PlantUML output.
        if (role != SvgRole::Return)
            arrowLabel(index, event);
    }

    void box(int index, const DiagramEvent& event) {
        const QStringList shown = boxLines(event);
        const int fs = fontSizeOf(event.style);
        const int left = layout_.x1[index];
        const int right = layout_.x2[index];
        const int top = layout_.y[index];
        // The height follows from the number of lines: three lines take three font sizes, two gaps
        // and boxPad above and below. The step here must equal the one in lines(), or the text
        // would not fit its box.
        const int bottom =
            top + static_cast<int>(shown.size()) * (fs + lineGap) - lineGap + 2 * boxPad;
        const std::string& name = styles_.use(event.style, SvgRole::Box);
        // A note has its upper right corner cut by 8 pixels: the path stops 8 short of the right
        // edge and slants down to 8 below the top. An action is a plain rectangle of the same
        // size.
        if (event.kind == EventKind::Note)
            path(name,
                 PathData().M(left, top).H(right - 8).L(right, top + 8).V(bottom).H(left).Z());
        else
            rect(name, left, top, right - left, bottom - top);
        lines(styles_.use(event.style, SvgRole::Text), left + boxPad, top + boxPad, shown,
              event.style);
    }

    // Draws one event at its own row. Events whose picture comes from elsewhere add nothing here:
    // activations are drawn from the layout's bars, and a loop's end by frameOutline().
    void event(int index, const DiagramEvent& event) {
        switch (event.kind) {
        case EventKind::Create:
            head(event.to, layout_.y[index]);
            return;
        case EventKind::Activate:
        case EventKind::LoopEnd:
            return;
        case EventKind::Message:
        case EventKind::Call:
            message(index, event, SvgRole::Arrow);
            return;
        case EventKind::Return:
            message(index, event, SvgRole::Return);
            return;
        case EventKind::Note:
        case EventKind::Action:
            box(index, event);
            return;
        case EventKind::Glyph: {
            const int x = layout_.x1[index];
            const int y = layout_.y[index];
            // Refers to the shared shape by id instead of repeating it; asking for the id also
            // makes definitions() write that shape.
            raw("<use href=\"");
            raw(styles_.glyph(event.glyphType));
            raw("\"");
            attribute("x", x);
            attribute("y", y);
            raw("/>");
            if (!event.text.isEmpty())
                arrowLabel(index, event);
            return;
        }
        case EventKind::Sync: {
            const int y = layout_.y[index];
            const int left = layout_.x1[index];
            // The bar is 6 high and centred on the row, from 3 above y to 3 below. The text goes
            // above it, with its baseline 6 over the row.
            rect(styles_.use(event.style, SvgRole::Box), left, y - 3, layout_.x2[index] - left, 6);
            if (!event.text.isEmpty())
                label(styles_.use(event.style, SvgRole::Text), left, y - 6, event.text);
            return;
        }
        case EventKind::Delete: {
            const std::string& name = styles_.use(event.style, SvgRole::Line);
            const int y = layout_.y[index];
            for (int participant : event.participants) {
                const int x = layout_.x[participant];
                // Draws the cross as one path. For x 50 and y 100 it runs from 44,94 to 56,106,
                // lifts the pen up to 56,94 and runs down to 44,106.
                path(name, PathData().M(x - 6, y - 6).l(12, 12).m(0, -12).l(-12, 12));
            }
            return;
        }
        case EventKind::LoopStart:
            loopTab(index, event);
            return;
        }
    }

    void loopTab(int index, const DiagramEvent& event) {
        const int frame = frameOfStart_[index];
        // A start event without a frame in the layout has no corner to put a tab on, so it is left
        // out.
        if (frame < 0)
            return;
        const int left = layout_.frames[frame].left;
        const int top = layout_.frames[frame].top;
        const int fs = fontSizeOf(event.style);
        const QString shown = frameLabel(event);
        const int width = textWidth(shown, event.style) + 2 * boxPad + 6;
        const int height = fs + 8;
        // The tab fills the frame's upper left corner, with its lower right corner cut by 6
        // pixels. The width includes 6 extra pixels so the cut does not reach into the text.
        path(styles_.use(event.style, SvgRole::Box),
             PathData().M(left, top).h(width).v(height - 6).l(-6, 6).H(left).Z());
        label(styles_.use(event.style, SvgRole::Text), left + boxPad, top + fs + 2, shown);
    }

    void legend() {
        // Without threads there is nothing to explain, and no bar or text classes are registered
        // for it.
        if (diagram_.threads.empty())
            return;
        int x = margin;
        const int y = layout_.legendTop;
        for (const Diagram::Thread& thread : diagram_.threads) {
            rect(styles_.bar(thread.colour), x, y, 14, 10);
            label(styles_.use(nullptr, SvgRole::Text), x + 20, y + 10, thread.name);
            // Moves past the swatch and the name: a name 40 wide starts at x + 20 and ends at x +
            // 60, and the next swatch stands at x + 74. The width is taken from the shortened
            // name, since that is what label() shows.
            x += 22 + textWidth(elided(thread.name), nullptr) + 12;
        }
    }

    const Diagram& diagram_;
    const SvgLayout& layout_;
    // Shared with writeSvg() by reference, so that the classes marked here are the ones its style
    // sheet contains.
    SvgStyles& styles_;
    std::vector<int> frameOfStart_;
    std::string out_;
};

} // namespace

// Puts the document together from three parts: the header, the definitions and the body. The
// diagram and the layout must belong together, since the body uses the indexes of one in the
// vectors of the other.
std::string writeSvg(const Diagram& diagram, const SvgLayout& layout) {
    SvgStyles styles;
    styles.setLifelineStyle(diagram.lifelineStyle);
    styles.setActivationStyle(diagram.activationStyle);
    SvgBody body(diagram, layout, styles);
    body.write();
    const std::string drawn = body.take();

    const std::string width = std::to_string(layout.width);
    const std::string height = std::to_string(layout.height);
    const std::string left = std::to_string(layout.left);
    std::string svg;
    svg.reserve(drawn.size() + 4096);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox has the same width and height as the picture, so one unit is one pixel. It
    // starts at layout.left instead of 0, and the background below has to start there too.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"" + left + " 0 " + width + " " + height +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    // Must stay after body.write(), which marks the used classes; called earlier, it would leave
    // them out of the style sheet.
    svg += styles.definitions();
    // Stands before the body because later elements are painted over earlier ones; placed after
    // it, the white would hide the drawing.
    svg += "\n<rect x=\"" + left + "\" y=\"0\" width=\"" + width + "\" height=\"" + height +
           "\" fill=\"#fff\"/>\n";
    svg += drawn;
    svg += "\n</svg>\n";
    return svg;
}
