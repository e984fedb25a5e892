/*
 * Holds the less frequent steps of the pending decorations: a declaration takes style, link and
 * line number, and a note or glyph still owned here is deleted, its pointer nulled against a
 * second deletion.
 */
#include "pendingdecorations.h"

#include "definitions.h"
#include "objects.h"
#include "textobjects.h"

PendingDecorations::~PendingDecorations() {
    discardNoteAndGlyph();
}

void PendingDecorations::moveDeclarationTo(TDFDBObject* object) {
    object->style = style_;
    object->linkLabel = link_;
    object->linkNumber = linkNumber_;
    clearStyleAndLink();
    linkNumber_ = 0;
}

void PendingDecorations::deleteNote() {
    delete note_;
    note_ = nullptr;
}

void PendingDecorations::deleteGlyph() {
    delete glyph_;
    glyph_ = nullptr;
}

void PendingDecorations::clear() {
    discardNoteAndGlyph();
    clearStyleAndLink();
    linkNumber_ = 0;
}
