/*
 * Checks the text and the error count that reportError and reportWarning leave behind, with a
 * DiagnosticCapture turning their output into a string stream. One test walks a table of places
 * and messages, the other pins the encodings of file name and message. errorCount outlives each
 * single report, so the table test compares its value before and after a call instead of expecting
 * an absolute number.
 */
#include "diagnostics.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct DiagnosticCase {
    bool error;
    const char* fileName; // nullptr for a null file name
    int line;
    int column;
    const char* message;
    const char* printed;
};

const DiagnosticCase diagnosticCases[] = {
    {true, "trace.tdf", 12, 0, "bad number", "trace.tdf:12:bad number\n"},
    {true, nullptr, 0, 0, "Can't open file", "error:Can't open file\n"},
    {true, "style.tcf", 3, 7, "m", "style.tcf:3:7:m\n"},
    {true, "style.tcf", 0, 7, "m", "style.tcf:7:m\n"},
    {true, nullptr, 4, 0, "m", "error:4:m\n"},
    {true, "a.tcf", 1, 1, "ends with a line end\n", "a.tcf:1:1:ends with a line end\n\n"},
    {false, nullptr, 0, 0, "w", "warning:w\n"},
    {false, "t.tdf", 9, 0, "w", "t.tdf:9:w\n"},
};

TEST(Diagnostics, PlaceIsLaidOutAheadOfTheMessage) {
    for (const DiagnosticCase& c : diagnosticCases) {
        std::ostringstream out;
        DiagnosticCapture capture(out);
        const QString fileName = c.fileName ? QString(c.fileName) : QString();
        const int before = errorCount;
        if (c.error)
            reportError(c.message, fileName, c.line, c.column);
        else
            reportWarning(c.message, fileName, c.line, c.column);
        EXPECT_EQ(out.str(), c.printed) << c.message;
        EXPECT_EQ(errorCount - before, c.error ? 1 : 0) << c.message;
    }
}

TEST(Diagnostics, FileNameIsLatin1AndMessageFollowsTheLocale) {
    std::ostringstream out;
    DiagnosticCapture capture(out);
    reportError(QString::fromUtf8("\u00e9\u4e2d"), QString::fromUtf8("f\u00e9.tcf"), 1, 0);
    // Latin-1 keeps é as one byte and cannot hold the CJK character; the message is UTF-8.
    EXPECT_EQ(out.str(), "f\xe9.tcf:1:\xc3\xa9\xe4\xb8\xad\n");
}

} // namespace
