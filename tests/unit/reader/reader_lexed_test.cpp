// Lines lexed ahead of the reader: which lines are, with what numbers, and that a reader fed
// them builds the trace and says the diagnostics it builds and says from their text.
#include "lexedline.h"
#include "linereader.h"
#include "readahead.h"
#include "trace_fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Form = LexedLine::Form;

std::string describe(const LexedLine& line) {
    const std::string form = line.form == Form::Text ? "text" : line.opcode();
    return form + (line.given ? " given " : " ") + std::to_string(line.first) + " " +
           std::to_string(line.second) + " " + std::to_string(line.third);
}

TEST(LexedLine, TakesOnlyWhatTheHandlersReadWithoutADiagnostic) {
    const struct {
        const char* line;
        const char* lexed;
    } cases[] = {
        {"TM 2345", "TM 0 2345 0"},
        {"TM5", "TM 0 5 0"},
        {"TM 1 2", "TM 1 2 0"},
        {"TM 1  2", "TM 0 1 0"}, // the second blank leaves the low word absent
        {"TM 7fh", "TM 0 127 0"},
        {"TM", "text 0 0 0"},
        {"TM x", "text 0 0 0"},
        {"TM 5 x", "TM 0 5 0"}, // no number at all: absent
        {"TM 5 9x", "text 0 0 0"},
        {"TM 12345678901", "text 0 0 0"},
        {"ME 3 7", "ME 3 7 0"},
        {"ME 3 7 1", "ME given 3 7 1"},
        {"ME 3 7 1 trailing", "ME given 3 7 1"},
        {"ME 3 7 \"f\"", "text 0 0 0"},
        {"ME 3", "text 0 0 0"},
        {"ME 3 7 x", "ME 3 7 0"},
        {"ME 3 7 1z", "text 0 0 0"},
        {"MR", "MR 0 0 0"},
        {"MR 5", "MR given 5 0 0"},
        {"MR x", "MR 0 0 0"},
        {"MR 9x", "text 0 0 0"},
        {"TI 11612 1 0", "TI 11612 1 0"},
        {"TI 11612 1 0 \"sh\"", "text 0 0 0"},
        {"TI 11612 1", "text 0 0 0"},
        {"CI", "CI 0 0 0"},
        {"CI 0", "CI given 0 0 0"},
        {"CI 12", "CI given 12 0 0"},
        {"CI zz", "CI 0 0 0"},
        {"CI 1z", "text 0 0 0"},
        {"NI 12 1", "text 0 0 0"},
        {"T", "text 0 0 0"},
        {"", "text 0 0 0"},
    };
    for (const auto& c : cases) {
        LexedLine line;
        lexLine(c.line, c.line + std::strlen(c.line), line);
        EXPECT_EQ(describe(line), c.lexed) << c.line;
    }
}

struct Read {
    std::string trace;
    std::string diagnostics;
};

// One reader at a time: the diagnostics go to the newest.
Read readThrough(const char* lines, bool lexed, bool select = true) {
    auto fixture = tracefixture::afterBlocks(select);
    if (lexed)
        fixture->feedLexed();
    fixture->feed(lines);
    return {fixture->trace(), fixture->diagnostics()};
}

// Both ways of feeding the same lines give the same trace and the same diagnostics, at the top
// level, inside the blocks whose statements leave these unread, and without a selected block,
// where the checks before the arguments speak first.
TEST(LexedLine, ReadsAsItsText) {
    const struct {
        const char* lines;
        bool select;
    } cases[] = {
        {"TS 10\nTM 5\nTM 1 2\nTM 1  2\nTM\nTM 9x\nTM 5 9x\nNI 12 1\nME 3 7\nMR\n", true},
        {"NI 12 1\nME 3 7 1\nME 3 7 1z\nME 3\nME 9 7\nMR 3\nMR 9x\nMR\nMR 4\n", true},
        {"MC 1 3\nME 3 7 1\nME 3 7 1\nCI 7\nCI 0\nNO \"a\"\nCI\nCI 1z\nCI 99\n", true},
        {"TI 5 1 0 \"main\"\nTI 6 2 3\nTI 5 1 0\nTI 7 9 0\nME 3 7\nTI 6 1 0\nMR\nTI 5 1\n", true},
        {"BA \"act\" 0\nTM 5\nME 3 7\nMR\nTI 5 1 0\nCI 0\nEA\nTM 9\nME 3 7\nCI 99\n", true},
        {"DB \"main\"\nID 9 9\nTM 5\nME 3 7\nCI 0\nED\nTM 6\nME 3 7\n", true},
        {"ME 3 7\nTI 5 1 0\nMR\nME 3\nCI 0\nTM 4\n", false},
    };
    for (const auto& c : cases) {
        const Read text = readThrough(c.lines, false, c.select);
        const Read lexed = readThrough(c.lines, true, c.select);
        // Every case says something, and builds something where a block is selected.
        EXPECT_NE(text.diagnostics, "") << c.lines;
        EXPECT_NE(text.trace.empty(), c.select) << c.lines;
        EXPECT_EQ(lexed.trace, text.trace) << c.lines;
        EXPECT_EQ(lexed.diagnostics, text.diagnostics) << c.lines;
    }
}

// A file of many batches: statements lexed and not, empty lines, and one line longer than
// the line reader's block.
std::vector<std::string> writeLines(const QString& path) {
    std::vector<std::string> lines;
    std::ofstream file(path.toStdString(), std::ios::binary);
    for (int i = 0; i < 50000; ++i) {
        std::string line;
        switch (i % 5) {
        case 0:
            line = "TM " + std::to_string(i);
            break;
        case 1:
            line = "ME 3 " + std::to_string(i % 9) + " \"m" + std::to_string(i) + "\"";
            break;
        case 2:
            line = i % 7 == 0 ? "" : "MR";
            break;
        case 3:
            line = "NI 12 " + std::to_string(i);
            break;
        default:
            line = i == 30004 ? std::string(3 << 20, 'x') : "CI " + std::to_string(i);
            break;
        }
        lines.push_back(line);
        file << line << '\n';
    }
    return lines;
}

TEST(ReadAhead, GivesEveryLineInOrderLexedOrAsItsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tdf");
    const std::vector<std::string> expected = writeLines(path);
    LineReader lines;
    ASSERT_TRUE(lines.open(path));
    std::size_t at = 0;
    std::size_t lexed = 0;
    {
        ReadAhead ahead(lines);
        while (const LexedBatch* batch = ahead.next()) {
            for (const LexedLine& line : batch->lines) {
                ASSERT_LT(at, expected.size());
                const std::string& text = expected[at++];
                LexedLine alone;
                lexLine(text.data(), text.data() + text.size(), alone);
                ASSERT_EQ(line.form, alone.form) << at;
                if (line.form == LexedLine::Form::Text) {
                    ASSERT_EQ(std::string(batch->begin(line), batch->end(line)), text) << at;
                } else {
                    ASSERT_EQ(describe(line), describe(alone)) << at;
                    ++lexed;
                }
            }
        }
        EXPECT_EQ(ahead.next(), nullptr);
    }
    EXPECT_EQ(at, expected.size());
    // Every TM, every MR but the 1429 empty lines in their place, every CI but the long line.
    EXPECT_EQ(lexed, 10000u + (10000 - 1429) + (10000 - 1));
    EXPECT_EQ(lines.failure(), LineReader::Failure::None);
    EXPECT_EQ(lines.bytesRead(), QFileInfo(path).size());
}

// A reader that stops early (a streamed trace read again) stops the thread, which waits for
// room by then.
TEST(ReadAhead, StopsWhereTheReaderLeaves) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.tdf");
    writeLines(path);
    LineReader lines;
    ASSERT_TRUE(lines.open(path));
    ReadAhead ahead(lines);
    ASSERT_NE(ahead.next(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace
