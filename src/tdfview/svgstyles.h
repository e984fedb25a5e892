// The styles of a diagram as shared CSS classes.
//
// A large diagram holds tens of thousands of elements, so an element names its look by one
// short class instead of carrying its colours and fonts: each configuration style that the
// diagram uses gets a number, and each way of using it (text, centred text, line, arrow,
// return arrow, box) one class, written once in the picture's style sheet. Arrow heads
// are markers, one per style, in the style's line colour. A null style is the built-in look:
// black text and lines on white, solid lines, plain arrows, 12 pixel text.
#pragma once

#include "config.h"

#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Style;

enum class SvgRole { Text, CentredText, Line, Arrow, Return, Box, RoleCount };

// Font size used for layout and drawing: the style's size, kept within what a diagram row
// can hold.
int fontSizeOf(const Style* style);
bool isBold(const Style* style);

// A rough width of text in pixels; the picture is laid out without measuring fonts.
int textWidth(const QString& text, const Style* style);

class SvgStyles {
public:
    SvgStyles();
    ~SvgStyles();

    // The class of style in that role ("t0", "m3", ...); marks it as used.
    const std::string& use(const Style* style, SvgRole role);
    // The class of an activation bar in a thread colour (0 to 10, or -1 without thread).
    const std::string& bar(int thread);
    // The id of the marker of a glyph type; marks it as used.
    std::string glyph(GlyphType glyphType);

    // Lifelines and activation bars take their lines from these styles.
    void setLifelineStyle(const Style* style) { lifelineStyle_ = style; }
    void setActivationStyle(const Style* style) { activationStyle_ = style; }

    // The style sheet and the definitions (arrow heads, glyph markers) of what was used.
    std::string definitions() const;

    // Fill colour of a thread colour, as #rrggbb.
    static const char* threadFill(int thread);

private:
    struct Entry;
    Entry& entry(const Style* style);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Style*, size_t> index_;
    bool barsUsed_[12] = {};
    std::string barNames_[12];
    bool glyphsUsed_[4] = {};
    const Style* lifelineStyle_ = nullptr;
    const Style* activationStyle_ = nullptr;
};
