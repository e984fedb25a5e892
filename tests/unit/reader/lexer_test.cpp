/*
 * Checks lexNumber and lexString on short lines by turning each outcome into one text that a table
 * can hold. Two helpers wrap the line in a LineCursor, call the lexer once and put the value or
 * status before the bracketed rest, so that a case checks the result and the cursor's new place
 * together. The last tests call lexString directly where null, empty or length matters, or hand
 * the helper a codec.
 */
#include "lexer.h"

#include <QTextCodec>

#include <gtest/gtest.h>

#include <string>

namespace {

// "value rest" for a number that was read, the status name otherwise, and what is left of
// the line after the token in brackets.
std::string number(const std::string& line) {
    LineCursor cursor{line.data(), line.data() + line.size()};
    uint32_t value = 0;
    const NumberStatus status = lexNumber(cursor, value);
    const std::string rest = "[" + std::string(cursor.pos, cursor.end) + "]";
    switch (status) {
    case NumberStatus::Ok:
        return std::to_string(value) + " " + rest;
    case NumberStatus::Absent:
        return "absent " + rest;
    case NumberStatus::Overflow:
        return "overflow " + rest;
    case NumberStatus::BadNumber:
        return "bad " + rest;
    case NumberStatus::HexNotTerminated:
        return "unterminated-hex " + rest;
    case NumberStatus::Overflow32:
        return "overflow32 " + rest;
    }
    return "?";
}

TEST(Lexer, Numbers) {
    // Leading zeros do not count towards the length: 00000000001 has eleven digits and gives 1,
    // while 12345678901 overflows. The ten digits of 4294967296 pass but wrap past 32 bits to 0.
    // One blank or tab after the token is taken with it, so "12  34" leaves " 34".
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0 []"},
        {"000", "0 []"},
        {"00000000001", "1 []"},
        {"12345678901", "overflow []"},
        {"4294967295", "4294967295 []"},
        {"4294967296", "0 []"},
        {"ffh", "255 []"},
        {"FFh", "255 []"},
        {"10h", "16 []"},
        {"ff", "unterminated-hex []"},
        {"FFFFFFFFh", "4294967295 []"},
        {"0FFFFFFFFh", "4294967295 []"},
        {"100000000h", "overflow32 []"},
        {"0f4240h", "1000000 []"},
        {"h1A", "161 []"},
        {"12x", "bad []"},
        {"7.5 next", "bad [next]"},
        {"-5", "absent [-5]"},
        {"x12", "absent [x12]"},
        {"\"s\"", "absent [\"s\"]"},
        {"", "absent []"},
        {" 12", "absent [12]"},
        {"12 34", "12 [34]"},
        {"12\t34", "12 [34]"},
        {"12  34", "12 [ 34]"},
        {"12h34", "bad []"},
        // Lines with eight bytes or more from the token on, which are read eight at a time.
        {"12345678", "12345678 []"},
        {"123456789 x", "123456789 [x]"},
        {"1234567890", "1234567890 []"},
        {"1234 5678", "1234 [5678]"},
        {"7 abcdefg", "7 [abcdefg]"},
        {"87654321\t1", "87654321 [1]"},
        {"1234567h xx", "19088743 [xx]"},
        {"12345678h", "305419896 []"},
        {"9abcdef0h", "2596069104 []"},
        {"1\xfa"
         "234567",
         "bad []"},
        {"1:2345678", "bad []"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(number(line), expected) << line;
}

std::string string(const std::string& line, QTextCodec* codec = nullptr) {
    LineCursor cursor{line.data(), line.data() + line.size()};
    // The text is not null to begin with, so the null checks below show whether the lexer cleared
    // it on failure.
    QString text("unchanged");
    const StringStatus status = lexString(cursor, text, codec);
    const std::string rest = "[" + std::string(cursor.pos, cursor.end) + "]";
    switch (status) {
    case StringStatus::Ok:
        return "<" + text.toStdString() + "> " + rest;
    case StringStatus::Absent:
        return std::string(text.isNull() ? "absent " : "absent-not-null ") + rest;
    case StringStatus::Unterminated:
        return std::string(text.isNull() ? "unterminated " : "unterminated-not-null ") + rest;
    }
    return "?";
}

TEST(Lexer, Strings) {
    // The raw literals include the quotes, so R"("abc")" is a line of five bytes. A backslash
    // stands for the byte after it, so \n gives the letter n. One character after the closing
    // quote is skipped, be it a blank, an x or the two bytes of \xc3\xa9. An unterminated string
    // leaves the cursor at its opening quote.
    const std::pair<const char*, const char*> cases[] = {
        {R"("abc")", "<abc> []"},
        {R"("a\"b")", "<a\"b> []"},
        {R"("a\\")", "<a\\> []"},
        {R"("\n")", "<n> []"},
        {R"("" 5)", "<> [5]"},
        {R"("a" "b")", "<a> [\"b\"]"},
        {R"("a"x5)", "<a> [5]"},
        {R"("a)", "unterminated [\"a]"},
        {R"("a\")", "unterminated [\"a\\\"]"},
        {"abc", "absent [abc]"},
        {"", "absent []"},
        {"\"\xc3\xa9t\xc3\xa9\" 1", "<\xc3\xa9t\xc3\xa9> [1]"},
        {"\"a\"\xc3\xa9"
         "1",
         "<a> [1]"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(string(line), expected) << line;
}

TEST(Lexer, EmptyStringIsNotNull) {
    const std::string line = "\"\"";
    LineCursor cursor{line.data(), line.data() + line.size()};
    // The text starts out null, so the lexer itself has to make it empty but not null; the helper
    // above takes null as the mark of a failed read.
    QString text;
    ASSERT_EQ(lexString(cursor, text), StringStatus::Ok);
    EXPECT_FALSE(text.isNull());
    EXPECT_TRUE(text.isEmpty());
}

TEST(Lexer, InvalidUtf8DoesNotStopTheString) {
    const std::string line = "\"a\xff\xfe\" 3";
    LineCursor cursor{line.data(), line.data() + line.size()};
    QString text;
    ASSERT_EQ(lexString(cursor, text), StringStatus::Ok);
    // 'a' and one character for each of the two invalid bytes: 1 + 2.
    EXPECT_EQ(text.size(), 3);
    EXPECT_EQ(std::string(cursor.pos, cursor.end), "3");
}

TEST(Lexer, CodecDecodesTheText) {
    QTextCodec* latin1 = QTextCodec::codecForName("ISO-8859-1");
    // codecForName gives null for an unknown codec, and the helper would then lex without one, so
    // the test stops here first.
    ASSERT_NE(latin1, nullptr);
    EXPECT_EQ(string("\"caf\xe9\"", latin1), "<caf\xc3\xa9> []");
    QTextCodec* sjis = QTextCodec::codecForName("Shift_JIS");
    ASSERT_NE(sjis, nullptr);
    // 0x95 0x5c is one character whose second byte is a backslash in ASCII.
    EXPECT_EQ(string("\"\x95\x5c\"", sjis), "<\xe8\xa1\xa8> []");
}

} // namespace
