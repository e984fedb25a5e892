// Tokens of the trace line format.
//
// A statement line is an opcode followed by number and string tokens. The lexer works on the
// bytes of the line: numbers are read without building any text, and a string is decoded only
// once its closing quote has been found. Blanks are space, tab, carriage return and line feed.
// The lexer reports nothing itself; the reader turns a bad token into its diagnostic.
#pragma once

#include <QString>

#include <cstdint>
#include <cstring>

class QTextCodec;

// A position in a line and the line's end.
struct LineCursor {
    const char* pos;
    const char* end;

    bool atEnd() const { return pos == end; }
};

// The two bytes that begin a statement line, as one number to switch on.
constexpr unsigned opcodeOf(char first, char second) {
    return static_cast<unsigned char>(first) << 8 | static_cast<unsigned char>(second);
}

inline bool isBlank(char c) {
    // One test rules out every byte above the space, which nearly every byte of a line is.
    constexpr uint64_t blanks = 1ull << ' ' | 1ull << '\t' | 1ull << '\r' | 1ull << '\n';
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && (blanks >> byte & 1);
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

// How many of the eight bytes in chunk, first byte lowest, are decimal digits before the first
// that is not. A carry out of a byte that is no digit only reaches bytes after the run.
inline int leadingDigits(uint64_t chunk) {
    constexpr uint64_t high = 0xf0f0f0f0f0f0f0f0ull;
    const uint64_t tens = chunk & high;
    const uint64_t tensAfterSix = (chunk + 0x0606060606060606ull) & high;
    // A byte is a digit when both of its high halves are 3.
    const uint64_t notDigit =
        (tens ^ 0x3030303030303030ull) | (tensAfterSix ^ 0x3030303030303030ull);
    return notDigit ? __builtin_ctzll(notDigit) / 8 : 8;
}

// The value of the first count (1 to 8) digits of chunk, first byte lowest.
inline uint32_t digitsValue(uint64_t chunk, int count) {
    uint64_t x = chunk - 0x3030303030303030ull;
    // The bytes after the digits (and the borrows they made) leave at the top, and zeros come
    // in front as leading digits.
    x <<= 8 * (8 - count);
    x = (x * 10 + (x >> 8)) & 0x00ff00ff00ff00ffull;
    x = (x * 100 + (x >> 16)) & 0x0000ffff0000ffffull;
    x = (x * 10000 + (x >> 32)) & 0xffffffffull;
    return static_cast<uint32_t>(x);
}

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
    // Time stamps have eight digits or nine: eight of them are converted at once when the line
    // holds them.
    if (cursor.end - p >= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        // At least one: the first is a digit from 1 to 9.
        const int digits = leadingDigits(chunk);
        decimal = digitsValue(chunk, digits);
        p += digits;
        if (digits == 8 && p != cursor.end && static_cast<unsigned char>(*p - '0') < 10)
            decimal = decimal * 10 + static_cast<uint32_t>(*p++ - '0');
    } else {
        const char* const limit = p + 9 < cursor.end ? p + 9 : cursor.end;
        do {
            decimal = decimal * 10 + static_cast<uint32_t>(*p++ - '0');
        } while (p != limit && static_cast<unsigned char>(*p - '0') < 10);
    }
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
//
// Most statements that may end with a string end without one: that is told here, inline.
StringStatus lexQuotedString(LineCursor& cursor, QString& text, QTextCodec* codec);
inline StringStatus lexString(LineCursor& cursor, QString& text, QTextCodec* codec = nullptr) {
    if (cursor.atEnd() || *cursor.pos != '"') {
        if (!text.isNull())
            text = QString();
        return StringStatus::Absent;
    }
    return lexQuotedString(cursor, text, codec);
}
