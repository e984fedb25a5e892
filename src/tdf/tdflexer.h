// Tokens of the trace line format.
//
// A statement line is an opcode followed by number and string tokens. The lexer works on the
// bytes of the line: numbers are read without building any text, and a string is decoded only
// once its closing quote has been found. Blanks are space, tab, carriage return and line feed.
// The lexer reports nothing itself; the reader turns a bad token into its diagnostic.
#pragma once

#include <QString>

#include <cstdint>

class QTextCodec;

// A position in a line and the line's end.
struct LineCursor {
    const char* pos;
    const char* end;

    bool atEnd() const { return pos == end; }
};

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline void skipBlanks(LineCursor& cursor) {
    while (cursor.pos != cursor.end && isBlank(*cursor.pos))
        ++cursor.pos;
}

enum class NumberStatus {
    Ok,
    Absent,           // no number at the cursor; not an error
    Overflow,         // "number overflow": an eleventh significant digit
    BadNumber,        // "bad number": a character that belongs to no number
    HexNotTerminated, // "hexadecimal number must be terminated by 'h'"
    Overflow32,       // "32 bits number overflow": more than 8 hexadecimal digits
};

// Reads one number token: digits, a to f, and the hexadecimal mark h written after the digits.
// On success the token and the blank that ends it are consumed. At a blank, that one blank is
// consumed and there is no number; at the end of the line or at any other character nothing is
// consumed. A bad token is consumed up to its end.
NumberStatus lexNumber(LineCursor& cursor, uint32_t& value);

enum class StringStatus { Ok, Absent, Unterminated };

// Reads one string token: a double quote, any characters where a backslash keeps the next
// character as it is, and a closing double quote. The text is decoded from UTF-8, or by codec
// when one is given. On success the cursor moves past the closing quote and the one character
// after it. Without an opening quote, or without a closing one, nothing is consumed.
StringStatus lexString(LineCursor& cursor, QString& text, QTextCodec* codec = nullptr);
