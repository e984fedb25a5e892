// Laying out a diagram: columns first, then one pass over the events.
//
// Widths are estimated from the number of characters (see textWidth), which is enough to keep
// labels and boxes apart without measuring fonts. Each open frame records the horizontal span
// of what is drawn inside it; when it closes, its own span (with a margin) is added to the
// frame around it, so nested frames never cross.
#include "layout.h"

#include "svgstyles.h"
#include "textforms.h"

#include <algorithm>
#include <climits>

using namespace svgsize;

namespace {

constexpr int minColumnWidth = 140;
constexpr int maxColumnWidth = 280;
constexpr int maxHeadLength = 32;

// Font size plus 14 for the space around the name, so a font of 12 gives a head of 26. A null
// style is allowed, and placeColumns() uses it for the smallest head at the top.
int headHeightFor(const Style* style) {
    return fontSizeOf(style) + 14;
}

// The widest line decides, with boxPad on both sides; an empty list gives just the padding.
int boxWidth(const QStringList& lines, const Style* style) {
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, textWidth(line, style));
    return width + 2 * boxPad;
}

// There is one gap fewer than there are lines, hence the subtraction. Three lines at font size 12
// give 36 plus two line gaps plus the padding above and below.
int boxHeight(const QStringList& lines, const Style* style) {
    return static_cast<int>(lines.size()) * (fontSizeOf(style) + lineGap) - lineGap + 2 * boxPad;
}

// Works with a cursor, y_, that moves down as events are placed; an event is positioned relative
// to the cursor and then advances it by the height it used. The open bars per lifeline mirror the
// activations that the builder tracked. Good for one run, since run() moves the result out.
class Layout {
public:
    explicit Layout(const Diagram& diagram) : diagram_(diagram) {}

    SvgLayout run() {
        placeColumns();
        const size_t count = diagram_.events.size();
        // Sized up front because place() writes by event index, and a glyph reads the height of an
        // earlier event through its anchor.
        out_.y.assign(count, 0);
        out_.x1.assign(count, 0);
        out_.x2.assign(count, 0);
        for (size_t i = 0; i < count; ++i)
            place(static_cast<int>(i), diagram_.events[i]);
        finish();
        return std::move(out_);
    }

private:
    void placeColumns() {
        const size_t n = diagram_.participants.size();
        int widest = 0;
        int topHead = headHeightFor(nullptr);
        for (const Participant& participant : diagram_.participants) {
            widest = std::max(widest, textWidth(headText(participant), participant.style));
            // Heads created further down do not stand in the top row, so a tall one there must not
            // push the body down. They do count for the column width.
            if (!participant.createdInWindow)
                topHead = std::max(topHead, headHeightFor(participant.style));
        }
        // Clamps the common width: a widest name of 100 gives 124 and is raised to 140, one of 200
        // gives 224, and one of 300 gives 324 and is cut to 280.
        out_.columnWidth = std::min(maxColumnWidth, std::max(minColumnWidth, widest + 24));
        out_.x.resize(n);
        out_.headTop.assign(n, margin);
        out_.headHeight.assign(n, topHead);
        out_.lineEnd.assign(n, 0);
        out_.deleted.assign(n, 0);
        open_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            // The lifeline runs through the middle of its column. With columns of 140, the first
            // is at margin + 70 and the second at margin + 210.
            out_.x[i] = margin + out_.columnWidth * static_cast<int>(i) + out_.columnWidth / 2;
            if (diagram_.participants[i].createdInWindow)
                out_.headHeight[i] = headHeightFor(diagram_.participants[i].style);
        }
        minX_ = 0;
        // The extent starts with the full set of columns, so lifelines that no event touches are
        // still covered.
        maxX_ = 2 * margin + out_.columnWidth * static_cast<int>(n);
        bodyTop_ = margin + topHead + 12;
        y_ = bodyTop_;
    }

    // Widens the whole drawing and the innermost open frame. Outer frames are left alone here;
    // they take in the inner frame when closeFrame() calls this after popping it. Drawing code
    // that skips this call risks being cut off or crossing a frame.
    void extend(int a, int b) {
        if (a > b)
            std::swap(a, b);
        minX_ = std::min(minX_, a);
        maxX_ = std::max(maxX_, b);
        if (frames_.empty())
            return;
        OpenFrame& frame = frames_.back();
        frame.minX = std::min(frame.minX, a);
        frame.maxX = std::max(frame.maxX, b);
    }

    int depthOf(int participant) const {
        // The innermost bar has the depth of the stack size minus one, capped so that deep nesting
        // stops drifting to the right. Callers check first that a bar is open.
        return std::min(maxBarDepth, static_cast<int>(open_[participant].size()) - 1);
    }

    // Where an arrow leaves or reaches a lifeline: at the edge of its innermost bar, on the
    // side the arrow comes from.
    int edge(int participant, bool towardsRight) const {
        const int x = out_.x[participant];
        if (open_[participant].empty())
            return x;
        // Each level of nesting shifts the bar right by barStep, and the arrow touches its right
        // or left side depending on towardsRight. With no bar open the lifeline itself is the end
        // point.
        const int barLeft = x - barHalfWidth + depthOf(participant) * barStep;
        return towardsRight ? barLeft + 2 * barHalfWidth : barLeft;
    }

    void openBar(int participant, int opener, int top, int thread) {
        open_[participant].push_back({opener, top, thread});
    }

    void closeBar(int participant, size_t position, int bottom) {
        auto& open = open_[participant];
        // A copy, because the erase below removes the element. The depth recorded is the bar's
        // position in the stack at the moment it closes.
        const OpenBar bar = open[position];
        out_.bars.push_back({participant, bar.top, bottom,
                             std::min(maxBarDepth, static_cast<int>(position)), bar.thread});
        open.erase(open.begin() + static_cast<long>(position));
    }

    // Closes from the innermost outwards, so the positions of the bars still open do not change.
    void closeAll(int participant, int bottom) {
        while (!open_[participant].empty())
            closeBar(participant, open_[participant].size() - 1, bottom);
    }

    void arrow(int index, const DiagramEvent& event) {
        const int fs = fontSizeOf(event.style);
        // Returns reserve no width for a label, though their event carries a text.
        const int label =
            event.kind == EventKind::Return ? 0 : textWidth(elided(event.text), event.style);
        // A message to itself is a hook on the right of the lifeline. Both ends get the same x,
        // and the span covers the hook and the label beside it. With font size 12 it starts 20
        // below the cursor and takes 38 in height.
        if (event.from != noParticipant && event.from == event.to) {
            out_.y[index] = y_ + fs + 8;
            out_.x1[index] = edge(event.from, true);
            out_.x2[index] = out_.x1[index];
            extend(out_.x1[index], out_.x1[index] + selfWidth + 6 + label);
            y_ += fs + 26;
            return;
        }
        int from = 0;
        int to = 0;
        if (event.from == noParticipant && event.to == noParticipant) {
            from = margin;
            to = margin + lostLength;
        } else if (event.from == noParticipant) {
            to = out_.x[event.to];
            // Starts at the left margin, or further left when the target is so close that the
            // arrow would be shorter than lostLength. That can give a negative x, which finish()
            // takes into account.
            from = std::min(margin, to - lostLength);
        } else if (event.to == noParticipant && event.kind == EventKind::Return) {
            // Back to the border that the message came from.
            from = edge(event.from, false);
            to = std::min(margin, from - lostLength);
        } else if (event.to == noParticipant) {
            from = edge(event.from, true);
            to = from + lostLength;
        } else {
            const bool right = out_.x[event.to] > out_.x[event.from];
            from = edge(event.from, right);
            // Ends at the lifeline's centre for now; place() moves the tip to a bar's edge where
            // one applies, after bars have been opened or closed.
            to = out_.x[event.to];
        }
        out_.y[index] = event.kind == EventKind::Return ? y_ + 10 : y_ + fs + 8;
        out_.x1[index] = from;
        out_.x2[index] = to;
        extend(from, to);
        // The label begins 6 to the right of the arrow's left end and may be longer than the
        // arrow, so its span is added separately.
        extend(std::min(from, to) + 6, std::min(from, to) + 6 + label);
        // A return needs no room for text and takes 18; the others take the font size plus 14, so
        // 26 at font size 12.
        y_ += event.kind == EventKind::Return ? 18 : fs + 14;
    }

    void place(int index, const DiagramEvent& event) {
        switch (event.kind) {
        case EventKind::Create: {
            const int half =
                (textWidth(headText(diagram_.participants[event.to]), event.style) + 2 * boxPad) /
                2;
            // Replaces the top position that placeColumns() gave to this lifeline, so its head and
            // line begin here.
            out_.headTop[event.to] = y_ + 4;
            out_.y[index] = y_ + 4;
            out_.x1[index] = out_.x[event.to] - half;
            out_.x2[index] = out_.x[event.to] + half;
            extend(out_.x1[index], out_.x2[index]);
            y_ += out_.headHeight[event.to] + 12;
            return;
        }
        case EventKind::Activate:
            // The cursor stays put: bars already active share the same top, and the order of the
            // events gives their nesting.
            out_.y[index] = bodyTop_;
            openBar(event.to, index, bodyTop_, event.thread);
            return;
        case EventKind::Message:
        case EventKind::Call:
            arrow(index, event);
            if (event.activates && event.to != noParticipant) {
                // Opened after arrow(), so a message leaves from the sender's previous bar, and
                // before edge(), which has to see the new bar to find where the tip lands.
                openBar(event.to, index, out_.y[index], event.thread);
                // The tip meets the bar that the message opens.
                if (event.from != event.to)
                    out_.x2[index] = edge(event.to, out_.x1[index] > out_.x[event.to]);
            }
            return;
        case EventKind::Return: {
            // Drawn while the callee's bar is still open, so the line starts at the edge of that
            // bar.
            arrow(index, event);
            if (!event.deactivates || event.from == noParticipant)
                return;
            auto& open = open_[event.from];
            // Matches by the opening event rather than taking the top bar, since returns need not
            // come in nesting order. The decrement inside the condition lets an unsigned index
            // reach 0 without wrapping.
            for (size_t i = open.size(); i-- > 0;)
                if (open[i].opener == event.opener) {
                    closeBar(event.from, i, out_.y[index]);
                    break;
                }
            if (event.to != noParticipant && event.from != event.to)
                out_.x2[index] = edge(event.to, out_.x1[index] > out_.x[event.to]);
            return;
        }
        case EventKind::Note:
        case EventKind::Action: {
            const QStringList lines = boxLines(event);
            const int width =
                boxWidth(lines, event.style) + (event.kind == EventKind::Note ? 8 : 0);
            int left = margin;
            if (event.to != noParticipant) {
                const int x = out_.x[event.to];
                // A note attached to the event just before stands to the right of the lifeline;
                // other notes and actions are centred on it. Without a lifeline the box starts at
                // the margin.
                left = event.kind == EventKind::Note && event.attachedToPrevious ? x + 12
                                                                                 : x - width / 2;
            }
            out_.y[index] = y_ + 4;
            out_.x1[index] = left;
            out_.x2[index] = left + width;
            extend(left, left + width);
            y_ += boxHeight(lines, event.style) + 12;
            return;
        }
        case EventKind::Glyph: {
            const int x = event.to != noParticipant ? out_.x[event.to] : margin;
            out_.x1[index] = x;
            out_.x2[index] = x + 10 + textWidth(elided(event.text), event.style);
            extend(x - 6, out_.x2[index]);
            // An anchored glyph takes the height of the event it marks and uses no row of its own.
            // The anchor lies earlier in the list, so its y is already set. An unanchored glyph
            // gets a row of 18.
            if (event.anchor >= 0) {
                out_.y[index] = out_.y[event.anchor];
                return;
            }
            out_.y[index] = y_ + 9;
            y_ += 18;
            return;
        }
        case EventKind::Sync: {
            const int fs = fontSizeOf(event.style);
            int low = INT_MAX;
            int high = INT_MIN;
            for (int participant : event.participants) {
                low = std::min(low, out_.x[participant]);
                high = std::max(high, out_.x[participant]);
            }
            // Without participants low and high would keep their extreme start values and overflow
            // in the sums below, so both fall back to the margin.
            if (event.participants.empty())
                low = high = margin;
            out_.y[index] = y_ + fs + 8;
            out_.x1[index] = low - 8;
            out_.x2[index] = high + 8;
            extend(low - 8, std::max(high + 8, low + textWidth(elided(event.text), event.style)));
            y_ += fs + 20;
            return;
        }
        case EventKind::Delete:
            out_.y[index] = y_ + 9;
            for (int participant : event.participants) {
                out_.lineEnd[participant] = out_.y[index];
                // Tells finish() to leave the line's end here instead of drawing it down to the
                // bottom.
                out_.deleted[participant] = 1;
                closeAll(participant, out_.y[index]);
                extend(out_.x[participant] - 6, out_.x[participant] + 6);
            }
            y_ += 20;
            return;
        case EventKind::LoopStart:
            out_.y[index] = y_ + 4;
            // The span starts inverted, with the minimum above the maximum, which marks a frame
            // that has no content yet. The first extend() replaces both values.
            frames_.push_back({index, out_.y[index], INT_MAX, INT_MIN});
            y_ += fontSizeOf(event.style) + 16;
            return;
        case EventKind::LoopEnd:
            out_.y[index] = y_ + 4;
            y_ += 10;
            // A LoopEnd with no open frame takes up its height but draws no frame.
            if (!frames_.empty())
                closeFrame(index, event.open);
            return;
        }
    }

    void closeFrame(int index, bool open) {
        // Copied and popped first, so that the extend() at the end reaches the surrounding frame
        // and not this one.
        const OpenFrame frame = frames_.back();
        frames_.pop_back();
        const DiagramEvent& start = diagram_.events[frame.start];
        int low = frame.minX;
        int high = frame.maxX;
        // Nothing was drawn inside, so the frame is placed around the lifeline current at the
        // loop's start, or near the left margin when that is not shown.
        if (low > high) {
            const int x = start.to != noParticipant ? out_.x[start.to] : margin + framePad;
            low = high = x;
        }
        SvgLayout::Frame placed;
        placed.left = low - framePad;
        const int tab = textWidth(frameLabel(start), start.style) + 3 * boxPad + 12;
        // The frame grows to the right when its label tab is wider than its content.
        placed.right = std::max(high + framePad, placed.left + tab);
        placed.top = frame.top;
        placed.bottom = out_.y[index];
        placed.startEvent = frame.start;
        // -1 marks a frame that runs on past the window and has no closing event of its own.
        // Frames are stored as they close, so an inner one comes before the one around it.
        placed.endEvent = open ? -1 : index;
        out_.frames.push_back(placed);
        extend(placed.left, placed.right);
    }

    void finish() {
        const int bottom = y_ + 10;
        for (size_t i = 0; i < diagram_.participants.size(); ++i) {
            if (!out_.deleted[i])
                out_.lineEnd[i] = bottom;
            // Ends the bars that no return or deletion closed, so bars open at the window's edge
            // reach the bottom.
            closeAll(static_cast<int>(i), bottom);
        }
        int height = bottom;
        if (!diagram_.threads.empty()) {
            out_.legendTop = bottom + 10;
            height = out_.legendTop + 20;
            int legendWidth = margin;
            // The width of a legend entry is its name plus 34 for what surrounds it. The total can
            // exceed the columns, so it is passed to extend() before the final width is worked
            // out.
            for (const Diagram::Thread& thread : diagram_.threads)
                legendWidth += 22 + textWidth(elided(thread.name), nullptr) + 12;
            extend(margin, legendWidth);
        }
        // The left edge moves below zero to take in what lies left of the origin, and the width is
        // measured from there. If margin were 10, minX_ -50 and maxX_ 600, left would be -60 and
        // the width 670.
        out_.left = std::min(0, minX_ - margin);
        out_.width = std::max(maxX_ + margin, 2 * margin) - out_.left;
        out_.height = height + margin;
    }

    // opener is the index of the event that opened the bar, the value that a Return event carries
    // in its own opener.
    struct OpenBar {
        int opener;
        int top;
        int thread;
    };
    struct OpenFrame {
        int start;
        int top;
        int minX;
        int maxX;
    };

    const Diagram& diagram_;
    SvgLayout out_;
    std::vector<std::vector<OpenBar>> open_;
    // Innermost frame last; extend() and closeFrame() both work on the back.
    std::vector<OpenFrame> frames_;
    int bodyTop_ = 0;
    // The top of the free space below what has been placed so far.
    int y_ = 0;
    int minX_ = 0;
    int maxX_ = 0;
};

} // namespace

// The layout sizes note and action boxes by these lines, so drawing code has to break the text the
// same way for it to fit.
QStringList boxLines(const DiagramEvent& event) {
    return wrapped(event.text);
}

QString headText(const Participant& participant) {
    return elided(participant.name, maxHeadLength);
}

SvgLayout layOut(const Diagram& diagram) {
    return Layout(diagram).run();
}
