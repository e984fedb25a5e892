// Trace objects whose text may come from the definition database.
//
// A statement names its text either literally or by the number of a static text of the
// selected definition block. The object keeps both: the literal in text, the static text in
// dbText. When a static text is set it supplies the shown text and, unless the object has its
// own, the link and the style; notes and glyphs also offer fullText(), the static text
// followed by the literal one, which loop detection compares.
#pragma once

#include "objects.h"

#include <optional>

class TCFGlyph;
class TDFDBText;

class TDFTextObject : public TDFObject {
public:
    using TDFCast::toTextObject;
    TDFTextObject* toTextObject() override;
    QString effectiveText() const override;
    QString effectiveLink() const override;
    Style* effectiveStyle() const override;

    // Static text named by number; null when the statement gave a literal text.
    TDFDBText* dbText = nullptr;

protected:
    using TDFObject::TDFObject;
    // The static text's name, then one blank and the literal text when there is one.
    QString composedText() const;
};

// A note or a glyph: what it decorates.
class TDFDecoration : public TDFTextObject {
public:
    // The lifeline, message, return or deletion decorated; null for none.
    TDFObject* attachedTo = nullptr;
    // The kind of that object, and the lifeline when it is one. In a trace streaming through
    // memory the decorated message, return or deletion may go before its decoration
    // (objectholds.h): its kind is kept when the decoration enters the trace.
    ObjectKind attachedKind() const { return keptKind ? *keptKind : attachedTo->kind; }
    TDFInstance* attachedLifeline() const {
        return attachedTo && attachedKind() == ObjectKind::Instance
                   ? static_cast<TDFInstance*>(attachedTo)
                   : nullptr;
    }
    std::optional<ObjectKind> keptKind;

protected:
    using TDFTextObject::TDFTextObject;
};

class TDFNote : public TDFDecoration {
public:
    using TDFCast::toNote;
    TDFNote* toNote() override;
    virtual QString fullText() const;

private:
    friend class ObjectFactory;
    TDFNote();
};

class TDFGlyph : public TDFDecoration {
public:
    using TDFCast::toGlyph;
    TDFGlyph* toGlyph() override;
    virtual QString fullText() const;

    TCFGlyph* glyphModel = nullptr;
    // Block selected when the glyph was read; its statement is only read with one selected.
    TDFDefinitionBlock* block = nullptr;

private:
    friend class ObjectFactory;
    TDFGlyph();
};

class TDFSynchronisation : public TDFTextObject {
public:
    using TDFCast::toSynchronisation;
    TDFSynchronisation* toSynchronisation() override;

    // Synchronised lifelines in the order the reader added them; a null entry stands for the
    // world actor. Owned; null until the reader gives the list.
    std::unique_ptr<std::vector<TDFInstance*>> instances;
    // The numbers a synchronisation of listed lifelines (SY) gave, in order: an entry without
    // lifeline came from a number that named none, which 0 does not when a lifeline has that
    // number. Null for SA.
    std::unique_ptr<std::vector<uint32_t>> numbers;
    // Read as a synchronisation of every lifeline (SA), with the block then selected, whose
    // configuration decides whether the world actor takes part.
    bool allLifelines = false;
    TDFDefinitionBlock* block = nullptr;

private:
    friend class ObjectFactory;
    TDFSynchronisation();
};

class TDFAction : public TDFTextObject {
public:
    using TDFCast::toAction;
    TDFAction* toAction() override;

    // Lifeline the action is drawn on; null when the statement named none.
    TDFInstance* instance = nullptr;

private:
    friend class ObjectFactory;
    TDFAction();
};
