#include "lexer.h"

#include <QTextCodec>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isNumberChar(char c) {
    return hexDigit(c) >= 0 || c == 'h' || c == 'H';
}

constexpr int maxSignificantDigits = 10;
constexpr int maxHexDigits = 8;

// Consumes the rest of a bad token and the blank that ends it.
NumberStatus reject(LineCursor& cursor, NumberStatus status) {
    while (cursor.pos != cursor.end && !isBlank(*cursor.pos))
        ++cursor.pos;
    if (cursor.pos != cursor.end)
        ++cursor.pos;
    return status;
}

// The h1A form: hexadecimal digits written least significant first.
NumberStatus lexReversedHex(LineCursor& cursor, uint32_t& value) {
    ++cursor.pos; // the leading h
    uint64_t digits[maxSignificantDigits + 1] = {};
    int count = 0;
    int significant = 0; // digits up to the last non-zero one
    while (cursor.pos != cursor.end && !isBlank(*cursor.pos)) {
        const int digit = hexDigit(*cursor.pos);
        if (digit < 0)
            return reject(cursor, NumberStatus::BadNumber);
        if (count == maxSignificantDigits) {
            if (digit != 0)
                return reject(cursor, NumberStatus::Overflow);
        } else {
            digits[count++] = static_cast<uint64_t>(digit);
        }
        if (digit != 0)
            significant = count;
        ++cursor.pos;
    }
    if (cursor.pos != cursor.end)
        ++cursor.pos;
    if (significant > maxHexDigits)
        return NumberStatus::Overflow32;
    uint32_t result = 0;
    for (int i = significant - 1; i >= 0; --i)
        result = result * 16 + static_cast<uint32_t>(digits[i]);
    value = result;
    return NumberStatus::Ok;
}

} // namespace

NumberStatus lexNumberSlow(LineCursor& cursor, uint32_t& value) {
    if (cursor.atEnd())
        return NumberStatus::Absent;
    const char first = *cursor.pos;
    if (isBlank(first)) {
        ++cursor.pos;
        return NumberStatus::Absent;
    }
    if (!isNumberChar(first))
        return NumberStatus::Absent;
    if (first == 'h' || first == 'H')
        return lexReversedHex(cursor, value);

    uint32_t decimal = 0;
    uint32_t hex = 0;
    int significant = 0;
    bool hexLetter = false;
    bool hexMark = false;
    while (cursor.pos != cursor.end && !isBlank(*cursor.pos)) {
        const char c = *cursor.pos;
        if (hexMark) // nothing may follow the h
            return reject(cursor, NumberStatus::BadNumber);
        if (c == 'h' || c == 'H') {
            hexMark = true;
            ++cursor.pos;
            continue;
        }
        const int digit = hexDigit(c);
        if (digit < 0)
            return reject(cursor, NumberStatus::BadNumber);
        ++cursor.pos;
        if (digit == 0 && significant == 0)
            continue;
        if (++significant > maxSignificantDigits)
            return reject(cursor, NumberStatus::Overflow);
        if (digit > 9)
            hexLetter = true;
        decimal = decimal * 10 + static_cast<uint32_t>(digit); // wraps at 32 bits
        hex = hex * 16 + static_cast<uint32_t>(digit);
    }
    if (cursor.pos != cursor.end)
        ++cursor.pos;
    if (hexLetter && !hexMark)
        return NumberStatus::HexNotTerminated;
    if (hexMark) {
        if (significant > maxHexDigits)
            return NumberStatus::Overflow32;
        value = hex;
        return NumberStatus::Ok;
    }
    value = decimal;
    return NumberStatus::Ok;
}

namespace {

// Length in bytes of the UTF-8 character that starts with c (1 for a stray byte).
int utf8Length(unsigned char c) {
    if (c >= 0xf0 && c <= 0xf7)
        return 4;
    if (c >= 0xe0)
        return c <= 0xef ? 3 : 1;
    if (c >= 0xc0)
        return 2;
    return 1;
}

// A decoded string without its closing quote, with every backslash removed and the character
// after it kept.
QString unescape(const QString& raw) {
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        text += raw[i];
    }
    return text;
}

StringStatus lexCodecString(LineCursor& cursor, QString& text, QTextCodec* codec) {
    const QString rest =
        codec->toUnicode(cursor.pos + 1, static_cast<int>(cursor.end - cursor.pos - 1));
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\\') {
            ++i;
            continue;
        }
        if (rest[i] == '"') {
            text = unescape(rest.left(i));
            // Nothing of the line is read after a decoded string, and the byte length of the
            // decoded part is not known: the line is used up.
            cursor.pos = cursor.end;
            return StringStatus::Ok;
        }
    }
    return StringStatus::Unterminated;
}

} // namespace

// After the opening quote, which lexString found.
StringStatus lexQuotedString(LineCursor& cursor, QString& text, QTextCodec* codec) {
    text = QString();
    if (codec)
        return lexCodecString(cursor, text, codec);

    // Quotes and backslashes are ASCII and never occur inside a multi-byte UTF-8 character,
    // so the closing quote can be found on the bytes before anything is decoded.
    const char* begin = cursor.pos + 1;
    const char* p = begin;
    bool escaped = false;
    while (p != cursor.end && *p != '"') {
        if (*p == '\\') {
            escaped = true;
            if (++p == cursor.end)
                break;
            p += utf8Length(static_cast<unsigned char>(*p));
            if (p > cursor.end)
                p = cursor.end;
            continue;
        }
        ++p;
    }
    if (p == cursor.end)
        return StringStatus::Unterminated;

    if (escaped) {
        QByteArray bytes;
        bytes.reserve(p - begin);
        for (const char* q = begin; q != p; ++q) {
            if (*q == '\\' && q + 1 != p)
                ++q;
            bytes.append(*q);
        }
        text = QString::fromUtf8(bytes);
    } else {
        text = QString::fromUtf8(begin, p - begin);
    }
    // Past the closing quote and the one character that follows it.
    cursor.pos = p + 1;
    if (cursor.pos != cursor.end) {
        cursor.pos += utf8Length(static_cast<unsigned char>(*cursor.pos));
        if (cursor.pos > cursor.end)
            cursor.pos = cursor.end;
    }
    return StringStatus::Ok;
}
