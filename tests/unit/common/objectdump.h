// The canonical text of one trace object, which the tests and tdfexpand share.
//
// A line is the kind, then the fields that are set, each as name=value: first those any kind
// may have (text, style, link, note, glyph, time, heap size), then those of the kind. A field
// has one name and one form of value whatever shows it; what it points to is named by the
// caller's Names, so that a test can say "#3" for the fourth object of a trace and the
// expansion "@12" for the thirteenth event of an unrolled one.
//
// Two forms choose the fields:
// - Read: what the reader stored, as stored: the own style, link and text, the static text by
//   number, times, heap sizes, and references to objects later in the trace.
// - Run: what a reader of any rewrite of the trace finds again, folded or not: the effective
//   style and link, the text as shown (a message's name left out, since a fold keeps that of
//   one iteration), no time nor heap size. Only what comes before an object can be named by
//   its position: the note and glyph of an object, and the message of a call, stand inside
//   its line in braces; a message that made its receiver says so ("creates") where the read
//   form names the message at the lifeline; a return also shows, in braces, the message the
//   reader gave it, beside the one its Names says it closes.
#pragma once

#include <string>

class QString;
class TDFDBObject;
class TDFInstance;
class TDFInstanceDelete;
class TDFMessageReturn;
class TDFObject;

namespace objectdump {

enum class Form { Read, Run };

// How a line names what an object points to. Null pointers never reach it: they are "null".
class Names {
public:
    // An object other than a lifeline; "?" for one that cannot be named.
    virtual void object(std::string& out, const TDFObject* object) = 0;
    virtual void lifeline(std::string& out, const TDFInstance* instance) = 0;
    // A static instance, message model or static text.
    virtual void definition(std::string& out, const TDFDBObject* definition) = 0;
    // The message a return closes; the one the reader gave it, unless told otherwise.
    virtual void closed(std::string& out, const TDFMessageReturn* messageReturn);
    // The destructor's return a deletion names; the one the reader gave it, unless told
    // otherwise.
    virtual void destructor(std::string& out, const TDFInstanceDelete* deletion);
    // The deletion that named a return as its destructor's (shown in the read form); none,
    // unless told otherwise.
    virtual const TDFInstanceDelete* deletionOf(const TDFMessageReturn* messageReturn);

    // A reference of either kind, or "null".
    void reference(std::string& out, const TDFObject* object);

protected:
    ~Names() = default;
};

// Appends the line of object, without a line end.
void writeLine(std::string& out, const TDFObject* object, Form form, Names& names);

// A text in double quotes, with quotes and backslashes escaped; "null" for a null one.
void quoted(std::string& out, const QString& text);

} // namespace objectdump
