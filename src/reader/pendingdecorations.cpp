#include "pendingdecorations.h"

#include "definitions.h"
#include "objects.h"
#include "textobjects.h"

PendingDecorations::~PendingDecorations() {
    discardNoteAndGlyph();
}

void PendingDecorations::moveStyleAndLinkTo(TDFObject* object) {
    object->setStyle(style_);
    object->setLink(link_);
    clearStyleAndLink();
}

void PendingDecorations::moveDeclarationTo(TDFDBObject* object) {
    object->style = style_;
    object->linkLabel = link_;
    object->linkNumber = linkNumber_;
    clearStyleAndLink();
    linkNumber_ = 0;
}

void PendingDecorations::discardNote() {
    delete note_;
    note_ = nullptr;
}

void PendingDecorations::discardGlyph() {
    delete glyph_;
    glyph_ = nullptr;
}

void PendingDecorations::clear() {
    discardNoteAndGlyph();
    clearStyleAndLink();
    linkNumber_ = 0;
}
