/*
 * Keeps the drawing attributes of a style and turns configuration keywords into their values. The
 * setters store what they are given without checking it. The three decoders at the end share one
 * table search, in which the first row also answers for an unknown word.
 */
#include "style.h"

Style::Style(const QString& name, int id) : name(name), id(id) {}

Style::~Style() = default;

void Style::setTextColor(const RGBValue& color) {
    textColor = color;
}
void Style::setBackgroundColor(const RGBValue& color) {
    backgroundColor = color;
}
void Style::setLineColor(const RGBValue& color) {
    lineColor = color;
}
void Style::setTextStyle(int flags) {
    textStyle = flags;
}
void Style::setLineStyle(LineStyle style) {
    lineStyle = style;
}
void Style::setArrow(ArrowHead value) {
    arrow = value;
}
void Style::setFontSize(int size) {
    fontSize = size;
}
void Style::setFont(const QString& value) {
    font = value;
}
// Adds flags to those already set: Bold (1) followed by Italic (2) gives 3. Adding Normal, which
// is 0, changes nothing, so clearing a flag takes setTextStyle.
void Style::addTextStyle(int flags) {
    textStyle |= flags;
}

namespace {

template <typename Value> struct Keyword {
    const char* name;
    Value value;
};

// N is deduced from the table, so a row can be added without keeping a count. The comparison is
// case sensitive: "bold" matches no row and gives Normal.
template <typename Value, size_t N>
Value decode(const Keyword<Value> (&table)[N], const QString& name) {
    for (const Keyword<Value>& keyword : table) {
        if (name == QLatin1String(keyword.name))
            return keyword.value;
    }
    return table[0].value;
}

const Keyword<int> textStyles[] = {{"NORMAL", TextStyle::Normal},
                                   {"BOLD", TextStyle::Bold},
                                   {"ITALIC", TextStyle::Italic},
                                   {"UNDERLINE", TextStyle::Underline}};
// Solid has to stay in the first row, as the value for unknown words; the order of the other rows
// is free.
const Keyword<LineStyle> lineStyles[] = {{"SOLID_LINE", LineStyle::Solid},
                                         {"DOT_LINE", LineStyle::Dot},
                                         {"DASH_LINE", LineStyle::Dash},
                                         {"DASH_DOT_LINE", LineStyle::DashDot},
                                         {"DASH_DOT_DOT_LINE", LineStyle::DashDotDot}};
const Keyword<ArrowHead> arrows[] = {{"PLAIN_ARROW", ArrowHead::Plain},
                                     {"OPEN_ARROW", ArrowHead::Open},
                                     {"HALF_ARROW", ArrowHead::Half}};

} // namespace

int textStyleFromName(const QString& name) {
    return decode(textStyles, name);
}
LineStyle lineStyleFromName(const QString& name) {
    return decode(lineStyles, name);
}
ArrowHead arrowFromName(const QString& name) {
    return decode(arrows, name);
}
