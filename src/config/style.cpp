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
void Style::setLineStyle(int style) {
    lineStyle = style;
}
void Style::setArrow(int value) {
    arrow = value;
}
void Style::setFontSize(int size) {
    fontSize = size;
}
void Style::setFont(const QString& value) {
    font = value;
}
void Style::addTextStyle(int flags) {
    textStyle |= flags;
}

namespace {

struct Keyword {
    const char* name;
    int value;
};

template <size_t N> int decode(const Keyword (&table)[N], const QString& name) {
    for (const Keyword& keyword : table) {
        if (name == QLatin1String(keyword.name))
            return keyword.value;
    }
    return 0;
}

const Keyword textStyles[] = {
    {"NORMAL", NORMAL}, {"BOLD", BOLD}, {"ITALIC", ITALIC}, {"UNDERLINE", UNDERLINE}};
const Keyword lineStyles[] = {{"SOLID_LINE", SOLID_LINE},
                              {"DOT_LINE", DOT_LINE},
                              {"DASH_LINE", DASH_LINE},
                              {"DASH_DOT_LINE", DASH_DOT_LINE},
                              {"DASH_DOT_DOT_LINE", DASH_DOT_DOT_LINE}};
const Keyword arrows[] = {
    {"PLAIN_ARROW", PLAIN_ARROW}, {"OPEN_ARROW", OPEN_ARROW}, {"HALF_ARROW", HALF_ARROW}};

} // namespace

int textStyleFromName(const QString& name) {
    return decode(textStyles, name);
}
int lineStyleFromName(const QString& name) {
    return decode(lineStyles, name);
}
int arrowFromName(const QString& name) {
    return decode(arrows, name);
}
