// The compact output of a trace, read back and written again, gives the same bytes.
//
// Generated traces of every shape and many seeds go through the reader and the writer twice,
// plain and with glyphs and actions among their statements. The first reading must accept the
// trace without a diagnostic and build as many objects as the generator counted; the second
// must accept the output just as well and build the very trace of the input again, the glyphs
// and actions on the same messages, returns and lifelines.
#include "trace_fixture.h"

#include "textobjects.h"
#include "tracegen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using tracefixture::ReaderFixture;
using tracefixture::writeAll;

// The forms of glyphs and actions the writer has to take care of.
std::string form(const TDFObject* object) {
    if (const TDFAction* action = object->toAction())
        return !action->dbText && action->text().isEmpty() ? "action with an empty text" : "";
    const TDFGlyph* glyph = object->toGlyph();
    if (!glyph)
        return "";
    const TDFObject* on = glyph->attachedTo;
    if (!on)
        return "glyph on none";
    if (on->toInstance())
        return "glyph on a lifeline";
    if (on->toMessageReturn())
        return "glyph on a return";
    const TDFMessage* message = on->toMessage();
    return message->createdTarget ? "glyph on a creating message" : "glyph on a message";
}

TEST(WriterRoundTrip, OutputReadBackIsWrittenTheSame) {
    const std::string configuration = tracegen::configurationText();
    const std::string blocks = tracegen::staticText();
    // What the decorated traces held, so that the property is known to have met each form.
    std::map<std::string, int> met;
    for (bool decorations : {false, true}) {
        for (tracegen::Shape shape :
             {tracegen::Shape::Tree, tracegen::Shape::Flat, tracegen::Shape::Mix}) {
            for (uint64_t seed = 1; seed <= 40; ++seed) {
                const tracegen::Options options{shape, 400, seed, decorations};
                tracegen::Counts counts;
                const std::string trace = tracegen::dynamicText(options, &counts);
                const std::string label = "shape " + std::to_string(static_cast<int>(shape)) +
                                          " seed " + std::to_string(seed) +
                                          (decorations ? " decorated" : "");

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
                ASSERT_EQ(second.trace(), first.trace()) << label;

                for (const TDFObject* object : first.loader().objects())
                    ++met[form(object)];
            }
        }
    }
    for (const char* form :
         {"glyph on none", "glyph on a lifeline", "glyph on a return",
          "glyph on a creating message", "glyph on a message", "action with an empty text"})
        EXPECT_GT(met[form], 0) << form;
}

} // namespace
