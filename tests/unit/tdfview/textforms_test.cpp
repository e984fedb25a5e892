// Escaping, cutting and wrapping texts for the output formats.
#include "textforms.h"

#include <gtest/gtest.h>

namespace {

// Decodes UTF-8, so byte escapes in the tables stand for real characters: \xE2\x80\xA6 becomes the
// single ellipsis character.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

TEST(TextForms, XmlEscaping) {
    struct Row {
        QString text;
        QString expected;
    };
    // Tab, line feed and carriage return pass unchanged. Other characters XML forbids are replaced
    // one for one by U+FFFD (\xEF\xBF\xBD), so three bad units give three marks.
    const Row rows[] = {
        {u("a<b>&\"'"), u("a&lt;b&gt;&amp;&quot;&apos;")},
        {u("tab\tline\ncr\r"), u("tab\tline\ncr\r")},
        // Controls XML cannot hold, a lone surrogate, U+FFFF.
        {u("a\x01") + QChar(0xD800) + QChar(0xFFFF), u("a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD")},
        // A pair stays whole.
        {u("\xF0\x9F\x98\x80"), u("\xF0\x9F\x98\x80")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(xmlEscaped(row.text), row.expected) << row.text.toStdString();
}

// The limit includes the ellipsis and counts code points, not UTF-16 units: ten letters at limit 5
// keep four, and limit 2 keeps one emoji although it takes two units.
TEST(TextForms, ElidingKeepsCharactersWhole) {
    EXPECT_EQ(elided(u("abc"), 5), u("abc"));
    EXPECT_EQ(elided(u("abcdefghij"), 5), u("abcd\xE2\x80\xA6"));
    // Line breaks and tabs turn into spaces even when the text is short enough to stay uncut.
    EXPECT_EQ(elided(u("a\nb\tc"), 10), u("a b c"));
    // Three characters of two UTF-16 units each: cut after the first, never inside one.
    EXPECT_EQ(elided(u("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 2),
              u("\xF0\x9F\x98\x80\xE2\x80\xA6"));
}

TEST(TextForms, Wrapping) {
    struct Row {
        const char* text;
        int width;
        int maxLines;
        QStringList expected;
    };
    // "one two" fills width 7 exactly; a word longer than the width is split into pieces. \r\n
    // counts as one break, the last permitted line takes the ellipsis when text remains, and empty
    // text still gives one empty line.
    const Row rows[] = {
        {"one two three", 7, 8, {u("one two"), u("three")}},
        {"abcdefghij", 4, 8, {u("abcd"), u("efgh"), u("ij")}},
        {"a\nb\r\nc", 10, 8, {u("a"), u("b"), u("c")}},
        {"a\nb\nc", 10, 2, {u("a"), u("b\xE2\x80\xA6")}},
        {"", 10, 8, {u("")}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(wrapped(u(row.text), row.width, row.maxLines), row.expected) << row.text;
}

TEST(TextForms, PlantUmlLabels) {
    struct Row {
        const char* text;
        const char* expected;
    };
    // Escaping the first character of a doubled pair is enough to break the markup.
    const Row rows[] = {
        {"plain text", "plain text"},
        {"a \"b\" \\c <d> & ~e", "a &#34;b&#34; &#92;c &#60;d&#62; &#38; &#126;e"},
        // Markup is made of doubled characters; single ones stay.
        {"**bold** //it// __u__ --s-- [[link]] a-b a*b", "&#42;*bold&#42;* &#47;/it&#47;/ "
                                                         "&#95;_u&#95;_ &#45;-s&#45;- "
                                                         "&#91;[link&#93;] a-b a*b"},
        {"two\nlines", "two\\nlines"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(plantUmlText(u(row.text)), u(row.expected)) << row.text;
    // Long labels are wrapped into lines of at most 60 characters.
    const QString words = QString(u("word ")).repeated(30).trimmed();
    // 30 words make 149 characters. Twelve words take 59 and a thirteenth would need 64, so the
    // lines hold 12, 12 and 6 words. The separator is a literal backslash and n, not a line feed.
    const QStringList lines = plantUmlText(words).split(u("\\n"));
    EXPECT_EQ(lines.size(), 3);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), maxLabelLength);
}

TEST(TextForms, MermaidLabels) {
    struct Row {
        const char* text;
        const char* expected;
    };
    // The codes themselves contain # and ;, so escaping in successive passes could turn #lt; into
    // #35;lt#59;.
    const Row rows[] = {
        {"plain", "plain"},
        {"a#b;c", "a#35;b#59;c"},
        {"<x>&\"", "#lt;x#gt;#amp;#quot;"},
        {"two\nlines", "two<br>lines"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(mermaidText(u(row.text)), u(row.expected)) << row.text;
}

} // namespace
