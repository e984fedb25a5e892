// Drawing styles of a configuration.
//
// A style is a numbered set of drawing attributes. Trace statements and definitions select a
// style by number, objects keep a pointer to it and the writer writes the number back; the
// attributes themselves are checked and stored for the viewers of the written traces.
#pragma once

#include "resourcefile.h"

#include <QString>

class ResourceNode;
class TCFConfig;

// Text style flags, combined in one number.
namespace TextStyle {
constexpr int Normal = 0;
constexpr int Bold = 1;
constexpr int Italic = 2;
constexpr int Underline = 4;
} // namespace TextStyle

enum class LineStyle { Solid, Dot, Dash, DashDot, DashDotDot };
enum class ArrowHead { Plain, Open, Half };

class Style {
public:
    Style(const QString& name, int id);
    virtual ~Style();

    virtual void setTextColor(const RGBValue& color);
    virtual void setBackgroundColor(const RGBValue& color);
    virtual void setLineColor(const RGBValue& color);
    virtual void setTextStyle(int flags);
    virtual void setLineStyle(LineStyle lineStyle);
    virtual void setArrow(ArrowHead arrow);
    virtual void setFontSize(int size);
    virtual void setFont(const QString& font);
    virtual void addTextStyle(int flags);

    QString name;
    int id;
    RGBValue textColor{0, 0, 0};
    RGBValue backgroundColor{255, 255, 255};
    RGBValue lineColor{0, 0, 0};
    int textStyle = 0;
    LineStyle lineStyle = LineStyle::Solid;
    ArrowHead arrow = ArrowHead::Plain;
    QString font;
    int fontSize = 12;
};

// Keyword decoders; a word that is none of the keywords gives the first value.
int textStyleFromName(const QString& name);
LineStyle lineStyleFromName(const QString& name);
ArrowHead arrowFromName(const QString& name);

// Slots of TCFConfig::defaultStyles.
enum class DefaultStyle {
    World = 0,
    InstanceTitle = 1,
    InstanceActivated = 2,
    InstanceDesactivated = 3,
    InstanceDelete = 4,
    InstanceNote = 5,
    MessageBody = 6,
    MessageReturn = 7,
    MessageNote = 8,
    Synchronisation = 9,
    Action = 10,
    LoopStart = 11,
    LoopEnd = 12,
    Time = 13
};
constexpr int defaultStyleCount = 14;
