// The trace writer: trace objects back into lines of a dynamic trace.
//
// Each trace class writes itself through its write operation; the writer supplies the output
// and the state that lets objects leave out what a reader of the output already knows: which
// definition block is current, which instance is current, and which blocks were introduced
// already (and under which number).
#pragma once

#include "hash.h"

#include <QString>

#include <cstdint>

class TDFDefinitionBlock;
class TDFGlyph;
class TDFInstance;
class TDFNote;
class TDFObject;
class TDFTextObject;
class TraceOutput;

class TDFWriter {
public:
    explicit TDFWriter(TraceOutput& stream);
    ~TDFWriter();
    TDFWriter(const TDFWriter&) = delete;
    TDFWriter& operator=(const TDFWriter&) = delete;

    // A number in the trace form: decimal below 1000000, else lower-case hexadecimal with the
    // suffix h, led by a 0 when it would begin with a letter.
    void writeNumber(uint32_t value);
    // A text between double quotes, in UTF-8, with a backslash before every quote and backslash.
    void writeQuoted(const QString& text);

    // Introduces ("SF ...") or reselects ("CS n") a block that differs from the current one;
    // false when nothing was written.
    bool selectBlock(TDFDefinitionBlock* block);
    // "CI n" (or "CI 0" for none) when instance differs from the current one; false when
    // nothing was written.
    bool selectInstance(TDFInstance* instance);
    // "LK ..." for an object whose own link is set and not empty.
    void writeLink(const TDFObject* object);
    // "ST n" for an object with its own style.
    void writeStyle(const TDFObject* object);
    // The same, first selecting block when no block is current yet: a style statement is read
    // back only once some block is selected. block is the one the object belongs to (null when
    // it has none); otherwise the order of the statements stays as it is.
    void writeStyle(const TDFObject* object, TDFDefinitionBlock* block);
    // The note statement of a note that decorates a message; nothing for null.
    void writeNote(TDFNote* note);
    // The same, with the block of the decorated message for a style that comes before any
    // block was selected.
    void writeNote(TDFNote* note, TDFDefinitionBlock* block);
    // The glyph statement of a glyph, which decorates the statement written next: its own
    // link, its block, "GL ...". block is the decorated object's, used when the glyph does not
    // know its own. False, with nothing written, when no block can be selected.
    bool writeGlyph(const TDFGlyph* glyph, TDFDefinitionBlock* block);
    // The static text number, or the quoted literal text; no line end.
    void writeTextRef(const TDFTextObject* object);

    TraceOutput& stream() { return stream_; }
    TDFInstance* currentInstance() const { return currentInstance_; }
    void setCurrentInstance(TDFInstance* instance) { currentInstance_ = instance; }
    TDFDefinitionBlock* currentBlock() const { return currentBlock_; }

private:
    TraceOutput& stream_;
    TDFDBRefHash refs{101}; // its elements owned
    TDFDefinitionBlock* currentBlock_ = nullptr;
    TDFInstance* currentInstance_ = nullptr;
    int nextRefNumber = 1;
};
