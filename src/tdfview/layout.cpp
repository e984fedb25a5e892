// Laying out a diagram: columns first, then one pass over the events.
//
// Widths are estimated from the number of characters (see textWidth), which is enough to keep
// labels and boxes apart without measuring fonts. Each open frame records the horizontal span
// of what is drawn inside it; when it closes, its own span (with a margin) is added to the
// frame around it, so nested frames never cross.
//
// Texts keep apart by rows: each event's texts lie within its own row, whose height follows
// their font. Within an arrow's row the label stands high enough above the line to clear the
// arrowhead however long it is, and starts behind the head of an arrow that points left; a
// glyph on the arrow writes its text below the label, on the side of the lifeline away from
// the arrow.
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

int headHeightFor(const Style* style) {
    return fontSizeOf(style) + 14;
}

int boxWidth(const QStringList& lines, const Style* style) {
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, textWidth(line, style));
    return width + 2 * boxPad;
}

int boxHeight(const QStringList& lines, const Style* style) {
    return static_cast<int>(lines.size()) * (fontSizeOf(style) + lineGap) - lineGap + 2 * boxPad;
}

// How far a label's baseline stands above its arrow: its descenders clear the arrowhead.
int labelRaise(int fontSize) {
    return headLength / 2 + 2 + (fontSize + 3) / 4;
}

// The baseline of a glyph's text beside its marker at y: the top of its capitals a little
// below the marker's middle, and so below the label of the arrow the marker sits on.
int glyphBaseline(int y, int fontSize) {
    return y + (4 * fontSize + 4) / 5 - 4;
}

class Layout {
public:
    explicit Layout(const Diagram& diagram) : diagram_(diagram) {}

    SvgLayout run() {
        placeColumns();
        const size_t count = diagram_.events.size();
        out_.y.assign(count, 0);
        out_.x1.assign(count, 0);
        out_.x2.assign(count, 0);
        out_.labelX.assign(count, 0);
        out_.labelY.assign(count, 0);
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
            if (!participant.createdInWindow)
                topHead = std::max(topHead, headHeightFor(participant.style));
        }
        out_.columnWidth = std::min(maxColumnWidth, std::max(minColumnWidth, widest + 24));
        out_.x.resize(n);
        out_.headTop.assign(n, margin);
        out_.headHeight.assign(n, topHead);
        out_.lineEnd.assign(n, 0);
        out_.deleted.assign(n, 0);
        open_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            out_.x[i] = margin + out_.columnWidth * static_cast<int>(i) + out_.columnWidth / 2;
            if (diagram_.participants[i].createdInWindow)
                out_.headHeight[i] = headHeightFor(diagram_.participants[i].style);
        }
        minX_ = 0;
        maxX_ = 2 * margin + out_.columnWidth * static_cast<int>(n);
        bodyTop_ = margin + topHead + 12;
        y_ = bodyTop_;
    }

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
        return std::min(maxBarDepth, static_cast<int>(open_[participant].size()) - 1);
    }

    // Where an arrow leaves or reaches a lifeline: at the edge of its innermost bar, on the
    // side the arrow comes from.
    int edge(int participant, bool towardsRight) const {
        const int x = out_.x[participant];
        if (open_[participant].empty())
            return x;
        const int barLeft = x - barHalfWidth + depthOf(participant) * barStep;
        return towardsRight ? barLeft + 2 * barHalfWidth : barLeft;
    }

    void openBar(int participant, int opener, int top, int thread) {
        open_[participant].push_back({opener, top, thread});
    }

    void closeBar(int participant, size_t position, int bottom) {
        auto& open = open_[participant];
        const OpenBar bar = open[position];
        out_.bars.push_back({participant, bar.top, bottom,
                             std::min(maxBarDepth, static_cast<int>(position)), bar.thread});
        open.erase(open.begin() + static_cast<long>(position));
    }

    void closeAll(int participant, int bottom) {
        while (!open_[participant].empty())
            closeBar(participant, open_[participant].size() - 1, bottom);
    }

    void arrow(int index, const DiagramEvent& event) {
        const int fs = fontSizeOf(event.style);
        const bool labelled = event.kind != EventKind::Return;
        const int label = labelled ? textWidth(elided(event.text), event.style) : 0;
        const int raise = labelRaise(fs);
        if (event.from != noParticipant && event.from == event.to) {
            // Out to the right and back 12 pixels lower; the label above the outgoing line.
            out_.y[index] = y_ + fs + raise;
            out_.x1[index] = edge(event.from, true);
            out_.x2[index] = out_.x1[index];
            out_.labelX[index] = out_.x1[index] + labelGap;
            out_.labelY[index] = out_.y[index] - raise;
            extend(out_.x1[index], out_.x1[index] + std::max(selfWidth, labelGap + label));
            y_ = out_.y[index] + 12 + headLength / 2 + 6;
            return;
        }
        int from = 0;
        int to = 0;
        if (event.from == noParticipant && event.to == noParticipant) {
            from = margin;
            to = margin + lostLength;
        } else if (event.from == noParticipant) {
            to = out_.x[event.to];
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
            to = out_.x[event.to];
        }
        out_.y[index] = labelled ? y_ + fs + raise : y_ + headLength / 2 + 6;
        out_.x1[index] = from;
        out_.x2[index] = to;
        extend(from, to);
        y_ = out_.y[index] + headLength / 2 + 4;
        if (labelled)
            placeLabel(index, label, raise);
    }

    // Above the line from its left end, behind the head when the arrow points left. Called
    // again once the tip has moved to the edge of the bar the arrow opens or closes.
    void placeLabel(int index, int width, int raise) {
        const int from = out_.x1[index];
        const int to = out_.x2[index];
        out_.labelX[index] = std::min(from, to) + labelGap + (to < from ? headLength : 0);
        out_.labelY[index] = out_.y[index] - raise;
        extend(out_.labelX[index], out_.labelX[index] + width);
    }

    void place(int index, const DiagramEvent& event) {
        switch (event.kind) {
        case EventKind::Create: {
            const int half =
                (textWidth(headText(diagram_.participants[event.to]), event.style) + 2 * boxPad) /
                2;
            out_.headTop[event.to] = y_ + 4;
            out_.y[index] = y_ + 4;
            out_.x1[index] = out_.x[event.to] - half;
            out_.x2[index] = out_.x[event.to] + half;
            extend(out_.x1[index], out_.x2[index]);
            y_ += out_.headHeight[event.to] + 12;
            return;
        }
        case EventKind::Activate:
            out_.y[index] = bodyTop_;
            openBar(event.to, index, bodyTop_, event.thread);
            return;
        case EventKind::Message:
        case EventKind::Call:
            arrow(index, event);
            if (event.activates && event.to != noParticipant) {
                openBar(event.to, index, out_.y[index], event.thread);
                // The tip meets the bar that the message opens.
                if (event.from != event.to) {
                    out_.x2[index] = edge(event.to, out_.x1[index] > out_.x[event.to]);
                    placeLabel(index, textWidth(elided(event.text), event.style),
                               labelRaise(fontSizeOf(event.style)));
                }
            }
            return;
        case EventKind::Return: {
            arrow(index, event);
            if (!event.deactivates || event.from == noParticipant)
                return;
            auto& open = open_[event.from];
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
        case EventKind::Glyph:
            glyph(index, event);
            return;
        case EventKind::Sync: {
            const int fs = fontSizeOf(event.style);
            int low = INT_MAX;
            int high = INT_MIN;
            for (int participant : event.participants) {
                low = std::min(low, out_.x[participant]);
                high = std::max(high, out_.x[participant]);
            }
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
                out_.deleted[participant] = 1;
                closeAll(participant, out_.y[index]);
                extend(out_.x[participant] - 6, out_.x[participant] + 6);
            }
            y_ += 20;
            return;
        case EventKind::LoopStart:
            out_.y[index] = y_ + 4;
            frames_.push_back({index, out_.y[index], INT_MAX, INT_MIN});
            y_ += fontSizeOf(event.style) + 16;
            return;
        case EventKind::LoopEnd:
            out_.y[index] = y_ + 4;
            y_ += 10;
            if (!frames_.empty())
                closeFrame(index, event.open);
            return;
        }
    }

    // A glyph marks the arrow or the head it decorates when that was just drawn, else it takes
    // a row of its own.
    void glyph(int index, const DiagramEvent& event) {
        const int fs = fontSizeOf(event.style);
        const int width = textWidth(elided(event.text), event.style);
        const int x = event.to != noParticipant ? out_.x[event.to] : margin;
        const int anchor = event.anchor;
        const EventKind anchorKind = anchor >= 0 ? diagram_.events[anchor].kind : EventKind::Note;
        const bool onArrow = anchorKind == EventKind::Message || anchorKind == EventKind::Call ||
                             anchorKind == EventKind::Return;
        bool textLeft = false;
        if (onArrow) {
            out_.x1[index] = x;
            out_.y[index] = out_.y[anchor];
            // The arrow leaves or reaches the lifeline on one side: the text goes to the other.
            textLeft = std::min(out_.x1[anchor], out_.x2[anchor]) >=
                       x - barHalfWidth - maxBarDepth * barStep;
        } else if (anchorKind == EventKind::Create) {
            // Beside the head of the new lifeline.
            out_.x1[index] = out_.x2[anchor] + 10;
            out_.y[index] = out_.y[anchor] + out_.headHeight[event.to] / 2;
        } else {
            out_.x1[index] = x;
            out_.y[index] = y_ + fs / 2 + 6;
        }
        const int marker = out_.x1[index];
        out_.labelX[index] = textLeft ? marker - 10 - width : marker + 10;
        out_.labelY[index] = glyphBaseline(out_.y[index], fs);
        extend(std::min(marker - 6, out_.labelX[index]),
               std::max(marker + 6, out_.labelX[index] + width));
        // The text may reach below the arrow's row.
        y_ = std::max(y_, out_.labelY[index] + (fs + 3) / 4 + 2);
        if (!onArrow && anchorKind != EventKind::Create)
            y_ = std::max(y_, out_.y[index] + fs + 2);
    }

    void closeFrame(int index, bool open) {
        const OpenFrame frame = frames_.back();
        frames_.pop_back();
        const DiagramEvent& start = diagram_.events[frame.start];
        int low = frame.minX;
        int high = frame.maxX;
        if (low > high) {
            const int x = start.to != noParticipant ? out_.x[start.to] : margin + framePad;
            low = high = x;
        }
        SvgLayout::Frame placed;
        placed.left = low - framePad;
        const int tab = textWidth(frameLabel(start), start.style) + 3 * boxPad + 12;
        placed.right = std::max(high + framePad, placed.left + tab);
        placed.top = frame.top;
        placed.bottom = out_.y[index];
        placed.startEvent = frame.start;
        placed.endEvent = open ? -1 : index;
        out_.frames.push_back(placed);
        extend(placed.left, placed.right);
    }

    void finish() {
        const int bottom = y_ + 10;
        for (size_t i = 0; i < diagram_.participants.size(); ++i) {
            if (!out_.deleted[i])
                out_.lineEnd[i] = bottom;
            closeAll(static_cast<int>(i), bottom);
        }
        int height = bottom;
        if (!diagram_.threads.empty()) {
            out_.legendTop = bottom + 10;
            height = out_.legendTop + 20;
            int legendWidth = margin;
            for (const Diagram::Thread& thread : diagram_.threads)
                legendWidth += 22 + textWidth(elided(thread.name), nullptr) + 12;
            extend(margin, legendWidth);
        }
        out_.left = std::min(0, minX_ - margin);
        out_.width = std::max(maxX_ + margin, 2 * margin) - out_.left;
        out_.height = height + margin;
    }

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
    std::vector<OpenFrame> frames_;
    int bodyTop_ = 0;
    int y_ = 0;
    int minX_ = 0;
    int maxX_ = 0;
};

} // namespace

QStringList boxLines(const DiagramEvent& event) {
    return wrapped(event.text);
}

// Short enough that the widest column holds it, so that heads side by side keep apart.
QString headText(const Participant& participant) {
    QString text = elided(participant.name, maxHeadLength);
    for (int length = maxHeadLength - 1;
         length > 1 && textWidth(text, participant.style) + 24 > maxColumnWidth; --length)
        text = elided(participant.name, length);
    return text;
}

SvgLayout layOut(const Diagram& diagram) {
    return Layout(diagram).run();
}
