// Texts of the trace in the forms the output formats need.
//
// Trace texts come from the user's program and may hold anything: markup characters, quotes,
// control characters, lines of any length. Each format gets the text escaped its own way, so
// that a label always shows as written and never breaks the file; long texts are cut (with an
// ellipsis) or wrapped into lines, so that one label cannot take over a diagram.
#pragma once

#include <QString>
#include <QStringList>

// Longest label shown on one line; longer ones end in an ellipsis.
constexpr int maxLabelLength = 60;
// Lines of a wrapped text (a note, an action) and their length.
constexpr int wrapWidth = 40;
constexpr int maxWrappedLines = 8;

// Characters made safe for XML text and attribute values: &, <, >, " and ' as references;
// characters XML cannot hold (controls other than tab, line feed and carriage return, lone
// surrogates, U+FFFE and U+FFFF) as a replacement character.
QString xmlEscaped(const QString& text);

// The text on one line (line ends and other controls become blanks), cut to maxLength
// characters with an ellipsis. Never splits a surrogate pair.
QString elided(const QString& text, int maxLength = maxLabelLength);

// The text broken into lines at its own line ends and, within them, at blanks so that no line
// is longer than width (a longer word is cut); at most maxLines, the last ending in an
// ellipsis when text was left over. An empty text gives one empty line.
QStringList wrapped(const QString& text, int width = wrapWidth, int maxLines = maxWrappedLines);

// A label for the text formats: wrapped lines joined with lineBreak, each line escaped.
QString plantUmlText(const QString& text);
QString mermaidText(const QString& text);
