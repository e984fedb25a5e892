// A trace read from strings, and its diagram, for the tests of the diagram program.
//
// The configuration has a plain style, a loud one (colours, font, dash-dot lines, open
// arrows), a dotted one with half arrows that is the default for returns, one thread state
// and one glyph; the definition block has two static instances (one with markup in its name),
// two message models and a static text. A case feeds its dynamic lines after the block.
#pragma once

#include "trace_fixture.h"

#include "diagram.h"
#include "window.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewtest {

inline const char* configText() {
    return "tcf { name = \"view\"; id_length = 1; display_world_actor = false;"
           " style { name = \"plain\"; id = 1; }"
           " style { name = \"loud\"; id = 2;"
           "   text { color = rgb(200, 0, 0); style = (BOLD, ITALIC); size = 14;"
           "          font = \"Helvetica\"; }"
           "   line { color = rgb(0, 0, 255); style = DASH_DOT_LINE; arrow = OPEN_ARROW; }"
           "   background { color = rgb(255, 255, 200); } }"
           " style { name = \"dotted\"; id = 3; line { style = DOT_LINE; arrow = HALF_ARROW; } }"
           " default_style { message { return = 3; } }"
           " instance_type { id = Task; }"
           " thread_state { name = \"running\"; id = 1; is_active_state = true; }"
           " glyph { name = \"failed\"; id = 3; type = VERIFICATION_POINT_FAILED; } }";
}

inline const char* block() {
    return "DB \"view\"\nID 1\nIN \"Task\" 1 \"a\"\nIN \"Task\" 2 \"b<&>\"\n"
           "MS 10 \"call\"\nMS 11 \"other\"\nTX 20 \"static text\"\nED\nSF 1 1\n";
}

// The reader after the block and the case's lines; no diagnostic is expected.
struct Trace {
    explicit Trace(const std::string& lines) : fixture(configText()) {
        fixture.feed(block());
        fixture.feed(lines);
        EXPECT_EQ(fixture.diagnostics(), "") << lines;
    }

    const TCFConfig* config() const { return fixture.configs().front().get(); }
    const ChunkedList<TDFObject*>& objects() { return fixture.loader().objects(); }

    Diagram diagram(uint64_t from = 0, bool countGiven = false, uint64_t count = 0) {
        return buildDiagram(config(), objects(),
                            chooseWindow(objects().size(), from, countGiven, count));
    }

    tracefixture::ReaderFixture fixture;
};

} // namespace viewtest
