// CSS classes and markers for the styles a diagram uses.
//
// Classes are numbered in the order styles are first used, so the same trace always gives the
// same picture. Only the classes and markers that were used are written.
#include "svgstyles.h"

#include "style.h"

#include <algorithm>
#include <cstdio>

namespace {

// Role values index rolePrefix as well as the names and flags of each entry. A new role therefore
// needs a prefix in the same position and its own case in definitions(), and prefixes must stay
// distinct or two roles would share a class.
constexpr int roleCount = static_cast<int>(SvgRole::RoleCount);
const char rolePrefix[roleCount] = {'t', 'u', 'l', 'm', 'r', 'b'};

// Light tints, so that arrows and labels stay readable over the bars.
const char* const threadFills[11] = {"#cfe2ff", "#ffe0b3", "#d4f4d4", "#ffd6d6",
                                     "#e6d9ff", "#ffe6f2", "#d4f0f0", "#fff3b0",
                                     "#e0e0e0", "#e3f0c8", "#f5dcc8"};

// Built on first use and shared from then on, so the returned reference stays valid for the rest
// of the program.
const Style& builtIn() {
    static const Style style(QStringLiteral("built-in"), -1);
    return style;
}

const Style& orBuiltIn(const Style* style) {
    return style ? *style : builtIn();
}

std::string colour(const RGBValue& value) {
    auto clamp = [](int c) { return std::min(255, std::max(0, c)); };
    // Eight bytes hold the hash, six digits and the terminator exactly. The clamping guarantees
    // this, since a larger value would need more than two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", clamp(value.red), clamp(value.green),
                  clamp(value.blue));
    return text;
}

// Returns null for a solid line, which lets strokeRule() tell "no pattern" apart from a pattern
// and choose its fallback.
const char* dashes(LineStyle lineStyle) {
    switch (lineStyle) {
    case LineStyle::Dot:
        return "1 3";
    case LineStyle::Dash:
        return "6 4";
    case LineStyle::DashDot:
        return "6 3 1 3";
    case LineStyle::DashDotDot:
        return "6 3 1 3 1 3";
    default:
        return nullptr;
    }
}

// A font name fit for a quoted CSS string inside XML: only characters that can be neither.
std::string fontFamily(const QString& font) {
    // Dropping quotes, semicolons and angle brackets keeps a name from ending the string, the rule
    // or the style element. If nothing is left, no rule is written and the font set on the svg
    // element applies.
    QString name;
    for (QChar c : font)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') ||
            c == QLatin1Char('_') || c == QLatin1Char('.'))
            name += c;
    name = name.trimmed();
    if (name.isEmpty())
        return std::string();
    return "font-family:'" + name.toStdString() + "',sans-serif;";
}

std::string textRule(const Style& style) {
    std::string rule = "fill:" + colour(style.textColor) +
                       ";font-size:" + std::to_string(fontSizeOf(&style)) + "px;" +
                       fontFamily(style.font);
    if (style.textStyle & TextStyle::Bold)
        rule += "font-weight:bold;";
    if (style.textStyle & TextStyle::Italic)
        rule += "font-style:italic;";
    if (style.textStyle & TextStyle::Underline)
        rule += "text-decoration:underline;";
    return rule;
}

// The fallback applies only to styles with a solid line. A return arrow passes "6 4", so a solid
// style is drawn dashed there, while a dotted style keeps its own "1 3".
std::string strokeRule(const Style& style, const char* fallbackDashes) {
    std::string rule = "stroke:" + colour(style.lineColor) + ";";
    const char* pattern = dashes(style.lineStyle);
    if (!pattern)
        pattern = fallbackDashes;
    if (pattern)
        rule += std::string("stroke-dasharray:") + pattern + ";";
    return rule;
}

// The colour is written into the marker because a marker does not take its stroke or fill from the
// path that uses it. refX 10 and refY 5 put the tip, not the base, on the end of the line, and
// orient turns it with the line.
std::string arrowHead(const std::string& id, const Style& style) {
    const std::string fill = colour(style.lineColor);
    std::string head;
    switch (style.arrow) {
    case ArrowHead::Open:
        head = "<path d=\"M0 0L10 5L0 10\" fill=\"none\" stroke=\"" + fill +
               "\" stroke-width=\"1.5\"/>";
        break;
    case ArrowHead::Half:
        head = "<path d=\"M0 0L10 5H0z\" fill=\"" + fill + "\"/>";
        break;
    default:
        head = "<path d=\"M0 0L10 5L0 10z\" fill=\"" + fill + "\"/>";
        break;
    }
    return "<marker id=\"" + id +
           "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"9\" "
           "markerHeight=\"9\" orient=\"auto\">" +
           head + "</marker>";
}

// Indexed by the numeric value of GlyphType, so the order must match that enum. Shapes are drawn
// around the origin, so the x and y of a use element give the centre of the glyph.
const char* const glyphShapes[4] = {
    // A failed call: a crossed disc.
    "<circle r=\"6\" fill=\"#d00000\"/><path d=\"M-3-3L3 3M3-3L-3 3\" stroke=\"#fff\" "
    "stroke-width=\"1.5\"/>",
    // An unexpected call: a warning triangle.
    "<path d=\"M0-6L6 5H-6z\" fill=\"#e08000\"/><path d=\"M0-2V2\" stroke=\"#fff\" "
    "stroke-width=\"1.5\"/>",
    // A failed verification point: a diamond.
    "<path d=\"M0-6L6 0L0 6L-6 0z\" fill=\"#c00000\"/>",
    // Unexpected data: a square.
    "<rect x=\"-5\" y=\"-5\" width=\"10\" height=\"10\" fill=\"#7000c0\"/>",
};

} // namespace

int fontSizeOf(const Style* style) {
    // Sizes are held between 6 and 40: 4 becomes 6, and 72 becomes 40.
    return std::min(40, std::max(6, orBuiltIn(style).fontSize));
}

bool isBold(const Style* style) {
    return orBuiltIn(style).textStyle & TextStyle::Bold;
}

// Adds up character widths in tenths of an em. "Ab" in 12 pixels is 7 + 6 = 13 tenths, 13 * 12 /
// 10 = 15 pixels, and 16 when bold. Integer division rounds down at both steps.
int textWidth(const QString& text, const Style* style) {
    const int size = fontSizeOf(style);
    int tenths = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is stored as two units. The high one already counts
        // as a full em, so the low one must add nothing.
        if (c.isLowSurrogate())
            continue;
        // Wide scripts take a full em, narrow letters a little more than half.
        tenths += c.unicode() >= 0x2E80 ? 10 : (c.isUpper() ? 7 : 6);
    }
    int width = tenths * size / 10;
    if (isBold(style))
        width += width / 10;
    return width;
}

// One style with its class name per role and a flag for each role that was asked for. The style
// may be null, which stands for the built-in look.
struct SvgStyles::Entry {
    const Style* style;
    std::string names[roleCount];
    bool used[roleCount] = {};
};

SvgStyles::SvgStyles() {
    // The last slot, 11, is the bar without a thread; its name has no digit, so it cannot clash
    // with h0 to h10.
    for (int i = 0; i < 12; ++i)
        barNames_[i] = i == 11 ? "h" : "h" + std::to_string(i);
}

SvgStyles::~SvgStyles() = default;

// Finds the entry by the style's address, so two equal styles at different addresses get separate
// numbers. Null is a valid key and gets a number like any other.
SvgStyles::Entry& SvgStyles::entry(const Style* style) {
    auto found = index_.find(style);
    if (found != index_.end())
        return *entries_[found->second];
    auto added = std::make_unique<Entry>();
    added->style = style;
    const std::string number = std::to_string(entries_.size());
    for (int role = 0; role < roleCount; ++role)
        added->names[role] = rolePrefix[role] + number;
    // The size is read before the push, so it is the index the new entry is about to take.
    index_.emplace(style, entries_.size());
    entries_.push_back(std::move(added));
    return *entries_.back();
}

const std::string& SvgStyles::use(const Style* style, SvgRole role) {
    Entry& used = entry(style);
    used.used[static_cast<int>(role)] = true;
    // The name lives in a separately allocated entry, so the reference stays valid when later
    // styles make the vector grow. Callers may hold it while asking for more classes.
    return used.names[static_cast<int>(role)];
}

const std::string& SvgStyles::bar(int thread) {
    // Anything outside 0 to 10 shares the slot for bars without a thread, which is filled with the
    // activation style's background.
    const int index = thread >= 0 && thread < 11 ? thread : 11;
    barsUsed_[index] = true;
    return barNames_[index];
}

std::string SvgStyles::glyph(GlyphType glyphType) {
    // The value must lie in 0 to 3, the range of both the flags and the shapes. The result
    // includes the hash, ready for an href.
    const int index = static_cast<int>(glyphType);
    glyphsUsed_[index] = true;
    return "#g" + std::to_string(index);
}

const char* SvgStyles::threadFill(int thread) {
    // An index outside 0 to 10 falls back to the first tint, whereas bar() would use the separate
    // slot 11.
    return threadFills[thread >= 0 && thread < 11 ? thread : 0];
}

// Reads only the flags set by use(), bar() and glyph(), so it has to be called after the drawing
// is complete. A class requested later would be missing from the returned text.
std::string SvgStyles::definitions() const {
    std::string css = "<style>";
    const Style& lifeline = orBuiltIn(lifelineStyle_);
    css += ".ll{fill:none;" + strokeRule(lifeline, "4 4") + "}";
    const Style& activation = orBuiltIn(activationStyle_);
    for (int i = 0; i < 12; ++i) {
        if (!barsUsed_[i])
            continue;
        // All bars share the activation style's outline; only the fill depends on the thread.
        css += "." + barNames_[i] + "{fill:" +
               (i == 11 ? colour(activation.backgroundColor) : std::string(threadFills[i])) + ";" +
               strokeRule(activation, nullptr) + "}";
    }
    std::string markers;
    for (const auto& entry : entries_) {
        const Style& style = orBuiltIn(entry->style);
        for (int role = 0; role < roleCount; ++role) {
            if (!entry->used[role])
                continue;
            const std::string& name = entry->names[role];
            std::string rule;
            switch (static_cast<SvgRole>(role)) {
            case SvgRole::Text:
                rule = textRule(style);
                break;
            case SvgRole::CentredText:
                rule = textRule(style) + "text-anchor:middle;";
                break;
            case SvgRole::Line:
                rule = "fill:none;" + strokeRule(style, nullptr);
                break;
            case SvgRole::Arrow:
                // The class letter is cut off to get the style's number: class m3 refers to marker
                // a3, the same id the loop writes below.
                rule = "fill:none;" + strokeRule(style, nullptr) + "marker-end:url(#a" +
                       name.substr(1) + ");";
                break;
            case SvgRole::Return:
                rule = "fill:none;" + strokeRule(style, "6 4") + "marker-end:url(#a" +
                       name.substr(1) + ");";
                break;
            case SvgRole::Box:
                rule = "fill:" + colour(style.backgroundColor) + ";" + strokeRule(style, nullptr);
                break;
            case SvgRole::RoleCount:
                break;
            }
            css += "." + name + "{" + rule + "}";
        }
        // Arrows and returns of one style share a single marker, so it is written once if either
        // role was used.
        const bool arrows = entry->used[static_cast<int>(SvgRole::Arrow)] ||
                            entry->used[static_cast<int>(SvgRole::Return)];
        if (arrows)
            markers += arrowHead("a" + entry->names[0].substr(1), style);
    }
    css += "</style>";
    std::string defs = "<defs>" + markers;
    // The ids g0 to g3 must match the references that glyph() hands out.
    for (int i = 0; i < 4; ++i)
        if (glyphsUsed_[i])
            defs += "<g id=\"g" + std::to_string(i) + "\">" + glyphShapes[i] + "</g>";
    defs += "</defs>";
    return css + defs;
}
