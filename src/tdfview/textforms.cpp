// Escaping and shortening texts for the output formats.
//
// PlantUML reads its own markup (doubled characters for bold, italic, strike-through and
// links, angle brackets for tags, a backslash for line breaks) and numeric character
// references; every character that could start markup is written as a reference. Mermaid
// treats # and ; as syntax and takes entity codes of the form #name; or #number;, so those and
// the HTML characters are written as codes.
#include "textforms.h"

namespace {

// Prepares raw trace texts for display in two separate steps, shortening and escaping. Shortening
// replaces control characters by blanks and then cuts or wraps, counting characters and not UTF-16
// units so that surrogate pairs stay whole. The PlantUML and Mermaid labels are wrapped first and
// escaped line by line afterwards, so the length limits apply to what the reader sees and no
// escape code is cut in two. Texts from elided and wrapped are not escaped yet and still need
// xmlEscaped before they go into XML. The functions share no changing state.
const QChar ellipsis(0x2026);

// Looks at one UTF-16 unit, so surrogates pass; xmlEscaped has to sort out pairs and lone halves
// before relying on it.
bool isXmlCharacter(char16_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// The number of UTF-16 units of the first n characters, keeping surrogate pairs whole.
int unitsFor(const QString& text, int n) {
    int units = 0;
    // A pair advances by two units and a lone surrogate by one. For an emoji followed by "ab", n =
    // 2 gives 3 units; a text shorter than n gives its whole size.
    for (int shown = 0; shown < n && units < text.size(); ++shown)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() &&
                         text.at(units + 1).isLowSurrogate()
                     ? 2
                     : 1;
    return units;
}

int characterCount(const QString& text) {
    return static_cast<int>(text.toStdU32String().size());
}

// Replaces one unit by one blank, so the length and the positions in the text do not change.
QString oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return line;
}

QString cut(const QString& line, int maxLength) {
    if (characterCount(line) <= maxLength)
        return line;
    // The ellipsis takes one of the maxLength places: "abcdefg" cut to 5 becomes "abcd…".
    return line.left(unitsFor(line, maxLength - 1)) + ellipsis;
}

QString reference(char16_t c) {
    return QStringLiteral("&#%1;").arg(static_cast<int>(c));
}

QString plantUmlLine(const QString& line) {
    QString out;
    out.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        const char16_t c = line.at(i).unicode();
        // Zero stands for the end of the line and matches none of the characters tested below.
        const char16_t next = i + 1 < line.size() ? line.at(i + 1).unicode() : 0;
        switch (c) {
        case '&':
        case '\\':
        case '"':
        case '<':
        case '>':
        case '~':
            out += reference(c);
            break;
        // Markup only when doubled.
        case '*':
        case '/':
        case '_':
        case '-':
        case '=':
        case '[':
        case ']':
            // Only a character followed by its twin is replaced, so the last of a run stays plain:
            // "***" becomes "&#42;&#42;*", and no two equal ones remain side by side. A single
            // one, as in "a-b", stays readable in the file.
            if (next == c)
                out += reference(c);
            else
                out += QChar(c);
            break;
        default:
            out += QChar(c);
            break;
        }
    }
    return out;
}

QString mermaidLine(const QString& line) {
    QString out;
    out.reserve(line.size());
    // One pass over the source text, so the # and ; that belong to the inserted codes are not
    // escaped again.
    for (QChar c : line) {
        switch (c.unicode()) {
        case '#':
            out += QStringLiteral("#35;");
            break;
        case ';':
            out += QStringLiteral("#59;");
            break;
        case '&':
            out += QStringLiteral("#amp;");
            break;
        case '<':
            out += QStringLiteral("#lt;");
            break;
        case '>':
            out += QStringLiteral("#gt;");
            break;
        case '"':
            out += QStringLiteral("#quot;");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

QString joined(const QStringList& lines, QString (*escape)(const QString&),
               const QString& lineBreak) {
    QString out;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += lineBreak;
        // Only the lines are escaped, not the break between them: escaping would turn the PlantUML
        // backslash or the Mermaid <br> into visible text.
        out += escape(lines[i]);
    }
    return out;
}

} // namespace

QString xmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied whole, and ++i steps over its second half, which would otherwise
        // be taken for a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || !isXmlCharacter(c.unicode())) {
            out += QChar(QChar::ReplacementCharacter);
            continue;
        }
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&apos;");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

QString elided(const QString& text, int maxLength) {
    return cut(oneLine(text), maxLength);
}

QStringList wrapped(const QString& text, int width, int maxLines) {
    QStringList lines;
    bool leftOver = false;
    QString normalised = text;
    // Done before the split, or oneLine would turn each left-over carriage return into a blank at
    // the end of its line.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = normalised.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QString rest = oneLine(paragraph);
        // The body runs at least once, so an empty paragraph still gives an empty line.
        do {
            // Tested only when there is another line to add, so a text of exactly maxLines lines
            // gets no ellipsis.
            if (lines.size() == maxLines) {
                leftOver = true;
                break;
            }
            if (characterCount(rest) <= width) {
                lines << rest;
                rest.clear();
                break;
            }
            int units = unitsFor(rest, width);
            // The search starts at the unit just past the width, so a word that fills the line
            // exactly is kept. With width 10, "hello wonderful world" gives "hello", "wonderful"
            // and "world". A blank at position 0 is not used, as it would give an empty line.
            const int blank = rest.lastIndexOf(QLatin1Char(' '), units);
            if (blank > 0)
                units = blank;
            lines << rest.left(units);
            rest = rest.mid(units);
            // Drops only the blank at which the line was broken; further blanks stay at the start
            // of the next line.
            if (rest.startsWith(QLatin1Char(' ')))
                rest.remove(0, 1);
        } while (!rest.isEmpty());
        if (leftOver)
            break;
    }
    if (leftOver && !lines.isEmpty())
        lines.back() = cut(lines.back() + ellipsis, width);
    return lines;
}

QString plantUmlText(const QString& text) {
    return joined(wrapped(text, maxLabelLength), plantUmlLine, QStringLiteral("\\n"));
}

QString mermaidText(const QString& text) {
    return joined(wrapped(text, maxLabelLength), mermaidLine, QStringLiteral("<br>"));
}
