// What statements leave for the next object to take: a style, a link, a note or a glyph.
//
// ST and LK set a style and a link that the next object statement takes; inside a definition
// block a link may also be a line number. NO and GL make a note or glyph that decorates
// whatever the trace names next. Every statement that makes an object takes what applies to
// it and clears the rest, so nothing reaches an object further on. A note or glyph that no
// object took is released here.
#pragma once

#include "objects.h"

#include <QString>

class Style;
class TDFDBObject;

class PendingDecorations {
public:
    PendingDecorations() = default;
    ~PendingDecorations();
    PendingDecorations(const PendingDecorations&) = delete;
    PendingDecorations& operator=(const PendingDecorations&) = delete;

    Style* style() const { return style_; }
    const QString& link() const { return link_; }
    TDFNote* note() const { return note_; }
    TDFGlyph* glyph() const { return glyph_; }

    void setStyle(Style* style) { style_ = style; }
    void setLink(const QString& link) { link_ = link; }
    // A link of a definition block to a line of its source; 0 for none.
    void setLinkNumber(int number) { linkNumber_ = number; }
    // Replace the pending note or glyph, which must have been taken or discarded.
    void setNote(TDFNote* note) { note_ = note; }
    void setGlyph(TDFGlyph* glyph) { glyph_ = glyph; }

    // The object takes the style and the link, which are cleared. Inline, as what follows:
    // every return and most messages pass here, nearly always with nothing pending.
    void moveStyleAndLinkTo(TDFObject* object) {
        object->setStyle(style_);
        object->setLink(link_);
        clearStyleAndLink();
    }
    // A declaration takes the style, the link label and the link number, which are cleared.
    void moveDeclarationTo(TDFDBObject* object);
    // The pending note or glyph, which is no longer pending; null when none.
    TDFNote* takeNote() {
        TDFNote* note = note_;
        note_ = nullptr;
        return note;
    }
    TDFGlyph* takeGlyph() {
        TDFGlyph* glyph = glyph_;
        glyph_ = nullptr;
        return glyph;
    }

    void clearStyleAndLink() {
        style_ = nullptr;
        if (!link_.isNull())
            link_ = QString();
    }
    void discardNote() {
        if (note_)
            deleteNote();
    }
    void discardGlyph() {
        if (glyph_)
            deleteGlyph();
    }
    void discardNoteAndGlyph() {
        discardNote();
        discardGlyph();
    }
    // Everything: a new trace.
    void clear();

private:
    void deleteNote();
    void deleteGlyph();

    Style* style_ = nullptr;
    QString link_;
    int linkNumber_ = 0;
    TDFNote* note_ = nullptr;   // owned while pending
    TDFGlyph* glyph_ = nullptr; // owned while pending
};
