// Drawing styles of a configuration.
//
// A style is a numbered set of drawing attributes. Trace statements and definitions select a
// style by number, objects keep a pointer to it and the writer writes the number back; the
// attributes themselves are checked and stored for the viewers of the written traces.
#pragma once

#include "resourcefile.h"

#include <QString>

class QARes;
class TCFConfig;

class Style {
public:
    Style(const QString& name, int id);
    virtual ~Style();

    virtual void setTextColor(const RGBValue& color);
    virtual void setBackgroundColor(const RGBValue& color);
    virtual void setLineColor(const RGBValue& color);
    virtual void setTextStyle(int flags);
    virtual void setLineStyle(int lineStyle);
    virtual void setArrow(int arrow);
    virtual void setFontSize(int size);
    virtual void setFont(const QString& font);
    virtual void addTextStyle(int flags);

    QString name;
    int id;
    RGBValue textColor{0, 0, 0};
    RGBValue backgroundColor{255, 255, 255};
    RGBValue lineColor{0, 0, 0};
    int textStyle = 0;
    int lineStyle = 0;
    int arrow = 0;
    QString font;
    int fontSize = 12;
};

// Text style flags.
enum { NORMAL = 0, BOLD = 1, ITALIC = 2, UNDERLINE = 4 };
// Line styles.
enum { SOLID_LINE = 0, DOT_LINE = 1, DASH_LINE = 2, DASH_DOT_LINE = 3, DASH_DOT_DOT_LINE = 4 };
// Arrow heads.
enum { PLAIN_ARROW = 0, OPEN_ARROW = 1, HALF_ARROW = 2 };

// Keyword decoders; a word that is none of the keywords gives 0.
int textStyleFromName(const QString& name);
int lineStyleFromName(const QString& name);
int arrowFromName(const QString& name);

// Slots of TCFConfig::defaultStyles.
enum DefaultStyleSlot {
    DEFAULT_STYLE_WORLD = 0,
    DEFAULT_STYLE_INSTANCE_TITLE = 1,
    DEFAULT_STYLE_INSTANCE_ACTIVATED = 2,
    DEFAULT_STYLE_INSTANCE_DESACTIVATED = 3,
    DEFAULT_STYLE_INSTANCE_DELETE = 4,
    DEFAULT_STYLE_INSTANCE_NOTE = 5,
    DEFAULT_STYLE_MESSAGE_BODY = 6,
    DEFAULT_STYLE_MESSAGE_RETURN = 7,
    DEFAULT_STYLE_MESSAGE_NOTE = 8,
    DEFAULT_STYLE_SYNCHRONISATION = 9,
    DEFAULT_STYLE_ACTION = 10,
    DEFAULT_STYLE_LOOP_START = 11,
    DEFAULT_STYLE_LOOP_END = 12,
    DEFAULT_STYLE_TIME = 13,
    DEFAULT_STYLE_COUNT = 14
};
