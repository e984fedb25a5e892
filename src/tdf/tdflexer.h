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

// The general reading of lexNumber, for every token that is not a short decimal.
NumberStatus lexNumberSlow(LineCursor& cursor, uint32_t& value);

// Reads one number token: digits, a to f, and the hexadecimal mark h written after the digits.
// On success the token and the blank that ends it are consumed. At a blank, that one blank is
// consumed and there is no number; at the end of the line or at any other character nothing is
// consumed. A bad token is consumed up to its end.
//
// Nearly every token of a trace is a short decimal number, read here in one pass; anything
// else (letters, the hexadecimal mark, leading zeros, ten digits or more) takes the general
// way.
inline NumberStatus lexNumber(LineCursor& cursor, uint32_t& value) {
    const char* p = cursor.pos;
    if (p == cursor.end)
        return NumberStatus::Absent;
    if (static_cast<unsigned char>(*p - '1') > 8) {
        if (*p != '0' || (p + 1 != cursor.end && !isBlank(p[1])))
            return lexNumberSlow(cursor, value);
        cursor.pos = p + 1 == cursor.end ? p + 1 : p + 2;
        value = 0;
        return NumberStatus::Ok;
    }
    uint32_t decimal = 0;
    const char* const limit = p + 9 < cursor.end ? p + 9 : cursor.end;
    do {
        decimal = decimal * 10 + static_cast<uint32_t>(*p++ - '0');
    } while (p != limit && static_cast<unsigned char>(*p - '0') < 10);
    if (p == cursor.end) {
        cursor.pos = p;
        value = decimal;
        return NumberStatus::Ok;
    }
    if (!isBlank(*p))
        return lexNumberSlow(cursor, value);
    cursor.pos = p + 1;
    value = decimal;
    return NumberStatus::Ok;
}

enum class StringStatus { Ok, Absent, Unterminated };

// Reads one string token: a double quote, any characters where a backslash keeps the next
// character as it is, and a closing double quote. The text is decoded from UTF-8, or by codec
// when one is given. On success the cursor moves past the closing quote and the one character
// after it. Without an opening quote, or without a closing one, nothing is consumed.
StringStatus lexString(LineCursor& cursor, QString& text, QTextCodec* codec = nullptr);
