// The compact output of a trace, read back and written again, gives the same bytes.
//
// Generated traces of every shape and many seeds go through the reader and the writer twice.
// The first reading must accept the trace without a diagnostic and build as many objects as
// the generator counted; the second must accept the output just as well.
#include "trace_dump.h"

#include "tdfwrt.h"
#include "tracegen.h"
#include "traceoutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tracedump::ReaderFixture;

std::string writeAll(const TDFLoader& loader) {
    StringTraceOutput output;
    TDFWriter writer(output);
    for (TDFObject* object : loader.objects())
        object->write(writer);
    return output.text();
}

TEST(WriterRoundTrip, OutputReadBackIsWrittenTheSame) {
    const std::string configuration = tracegen::configurationText();
    const std::string blocks = tracegen::staticText();
    for (tracegen::Shape shape :
         {tracegen::Shape::Tree, tracegen::Shape::Flat, tracegen::Shape::Mix}) {
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            const tracegen::Options options{shape, 400, seed};
            tracegen::Counts counts;
            const std::string trace = tracegen::dynamicText(options, &counts);
            const std::string label = "shape " + std::to_string(static_cast<int>(shape)) +
                                      " seed " + std::to_string(seed);

            ReaderFixture first(configuration.c_str());
            first.feed(blocks);
            first.feed(trace);
            ASSERT_EQ(first.diagnostics(), "") << label;
            EXPECT_EQ(first.loader().objects().size(), counts.objects) << label;
            const std::string output = writeAll(first.loader());

            ReaderFixture second(configuration.c_str());
            second.feed(blocks);
            second.feed(output);
            ASSERT_EQ(second.diagnostics(), "") << label;
            ASSERT_EQ(writeAll(second.loader()), output) << label;
        }
    }
}

} // namespace
