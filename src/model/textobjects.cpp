// Text objects: the shown text, link and style come from the static text when there is one.
//
// Without a static text these objects behave like any other object. With one, the static text
// wins for the shown text whatever literal was given, while an own link or style (an empty but
// set link included) still wins over the inherited one.
#include "textobjects.h"

#include "definitions.h"

TDFTextObject* TDFTextObject::toTextObject() {
    return this;
}

QString TDFTextObject::effectiveText() const {
    return dbText ? dbText->name : text();
}

QString TDFTextObject::effectiveLink() const {
    if (!link().isNull() || !dbText)
        return link();
    return dbText->link();
}

Style* TDFTextObject::effectiveStyle() const {
    if (style() || !dbText)
        return style();
    return dbText->effectiveStyle();
}

QString TDFTextObject::composedText() const {
    if (!dbText)
        return text();
    if (text().isNull())
        return dbText->name;
    return dbText->name + QLatin1Char(' ') + text();
}

TDFNote::TDFNote() : TDFDecoration(ObjectKind::Note) {}

TDFNote* TDFNote::toNote() {
    return this;
}

QString TDFNote::fullText() const {
    return composedText();
}

TDFGlyph::TDFGlyph() : TDFDecoration(ObjectKind::Glyph) {}

TDFGlyph* TDFGlyph::toGlyph() {
    return this;
}

QString TDFGlyph::fullText() const {
    return composedText();
}

TDFSynchronisation::TDFSynchronisation() : TDFTextObject(ObjectKind::Synchronisation) {}

TDFSynchronisation* TDFSynchronisation::toSynchronisation() {
    return this;
}

TDFAction::TDFAction() : TDFTextObject(ObjectKind::Action) {}

TDFAction* TDFAction::toAction() {
    return this;
}
