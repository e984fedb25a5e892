// The folded output of generated traces with glyphs and actions, read back: unrolled, it holds
// the events of the input, each glyph on the same message, return or lifeline, and no glyph
// more.
#include "foldedwriter.h"
#include "tracefold.h"

#include "expansion.h"
#include "trace_fixture.h"
#include "tracegen.h"
#include "traceoutput.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tracefixture::ReaderFixture;

// The unrolled events; the reader must have read each loop as its body repeated.
std::string events(const TraceReader& reader) {
    std::string text;
    const Expansion expansion = expandTrace(reader.objects(), 1000000,
                                            [&text](const std::string& piece) { text += piece; });
    EXPECT_FALSE(expansion.tooLarge);
    EXPECT_EQ(expansion.problem, "");
    return text;
}

TEST(TraceFold, FoldedOutputReadsBackWithTheGlyphsOfTheInput) {
    const std::string configuration = tracegen::configurationText();
    const std::string blocks = tracegen::staticText();
    int folded = 0;
    for (tracegen::Shape shape :
         {tracegen::Shape::Tree, tracegen::Shape::Flat, tracegen::Shape::Mix}) {
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            for (int maxPatternLength : {5, 100}) {
                SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(shape) << " seed "
                                                << seed << " max " << maxPatternLength);
                const tracegen::Options options{shape, 300, seed, true};
                ReaderFixture input(configuration.c_str());
                input.feed(blocks);
                input.feed(tracegen::dynamicText(options));
                ASSERT_EQ(input.diagnostics(), "");

                TraceFold detection(maxPatternLength);
                detection.run(input.loader(), false);
                folded += detection.statistics().loopCount > 0;
                StringTraceOutput output;
                {
                    TraceWriter writer(output);
                    writeFolded(writer, detection.items(), detection.size(), false);
                }

                ReaderFixture again(configuration.c_str());
                again.feed(blocks);
                again.feed(output.text());
                ASSERT_EQ(again.diagnostics(), "");
                ASSERT_EQ(events(again.loader()), events(input.loader()));
            }
        }
    }
    // Most traces fold; the property would say little about traces that never do.
    EXPECT_GT(folded, 100);
}

} // namespace
