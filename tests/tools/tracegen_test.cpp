// The trace generator writes what the reader accepts, and counts what the reader builds.
//
// Every statement option, alone and all together, on every shape and a range of seeds: the
// reader must take the trace without a diagnostic, hold as many objects as the generator
// counted, and the statements the option stands for must occur. The traces of the shapes
// without options are pinned by a digest, since the bench references and other tests rely on
// a seed giving the same bytes as before.
#include "trace_fixture.h"

#include "tracegen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tracefixture::ReaderFixture;
using tracegen::Options;
using tracegen::Shape;

struct OptionCase {
    const char* name;
    std::function<void(Options&)> set;
    // Line beginnings of which each must occur in one of the traces at least.
    std::vector<std::string> statements;
};

void setEveryOption(Options& o) {
    o.time = Options::Time::Some;
    o.threads = o.heap = o.notes = o.actions = o.synchronisations = true;
    o.triggers = o.inputLoops = o.newTraces = o.decorations = true;
}

const std::vector<OptionCase>& optionCases() {
    static const std::vector<OptionCase> cases = {
        {"time some", [](Options& o) { o.time = Options::Time::Some; }, {"TM ", "TS ", "TU "}},
        {"time every", [](Options& o) { o.time = Options::Time::Every; }, {"TM "}},
        {"threads", [](Options& o) { o.threads = true; }, {"TI "}},
        {"heap", [](Options& o) { o.heap = true; }, {"HS "}},
        {"notes", [](Options& o) { o.notes = true; }, {"NO "}},
        {"actions", [](Options& o) { o.actions = true; }, {"AC ", "BA ", "EA"}},
        {"synchronisations", [](Options& o) { o.synchronisations = true; }, {"SY ", "SA "}},
        {"triggers", [](Options& o) { o.triggers = true; }, {"ET", "GA", "GS"}},
        {"input loops", [](Options& o) { o.inputLoops = true; }, {"LS ", "LE"}},
        {"new traces", [](Options& o) { o.newTraces = true; }, {"NT"}},
        {"all",
         setEveryOption,
         {"TM ", "TI ", "HS ", "NO ", "AC ", "SY ", "ET", "LS ", "NT", "GL "}},
    };
    return cases;
}

bool hasLineStartingWith(const std::string& trace, const std::string& start) {
    for (size_t at = 0; at < trace.size(); at = trace.find('\n', at) + 1) {
        if (trace.compare(at, start.size(), start) == 0)
            return true;
        if (trace.find('\n', at) == std::string::npos)
            break;
    }
    return false;
}

TEST(TraceGenerator, EveryOptionIsReadAsCounted) {
    const std::string configuration = tracegen::configurationText();
    const std::string blocks = tracegen::staticText();
    for (const OptionCase& option : optionCases()) {
        for (Shape shape : {Shape::Tree, Shape::Flat, Shape::Mix}) {
            std::vector<bool> seen(option.statements.size(), false);
            for (uint64_t seed = 1; seed <= 12; ++seed) {
                Options options{shape, 300, seed};
                option.set(options);
                tracegen::Counts counts;
                const std::string trace = tracegen::dynamicText(options, &counts);
                const std::string label = std::string(option.name) + ", shape " +
                                          std::to_string(static_cast<int>(shape)) + ", seed " +
                                          std::to_string(seed);
                ReaderFixture reader(configuration.c_str());
                reader.feed(blocks);
                reader.feed(trace);
                ASSERT_EQ(reader.diagnostics(), "") << label;
                EXPECT_EQ(reader.loader().objects().size(), counts.objects) << label;
                for (size_t i = 0; i < seen.size(); ++i)
                    seen[i] = seen[i] || hasLineStartingWith(trace, option.statements[i]);
            }
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_TRUE(seen[i]) << option.name << ", shape " << static_cast<int>(shape)
                                     << ": no \"" << option.statements[i] << "\" line";
        }
    }
}

// FNV-1a over the traces of every shape for a few seeds and sizes, with the options set.
uint64_t digestOfShapes(const std::function<void(Options&)>& set) {
    uint64_t digest = 14695981039346656037ULL;
    for (Shape shape : {Shape::Tree, Shape::Flat, Shape::Mix}) {
        for (uint64_t seed : {1, 2, 77}) {
            for (uint64_t messages : {10, 2000}) {
                Options options{shape, messages, seed};
                set(options);
                for (unsigned char c : tracegen::dynamicText(options)) {
                    digest ^= c;
                    digest *= 1099511628211ULL;
                }
            }
        }
    }
    return digest;
}

TEST(TraceGenerator, ShapesWithoutOptionsKeepTheirBytes) {
    EXPECT_EQ(digestOfShapes([](Options&) {}), 5710976939440847044ULL);
}

// Whatever the compiler: one that evaluates the operands of an expression in another order
// draws the random numbers of a statement in another order.
TEST(TraceGenerator, EveryOptionGivesTheSameBytesEverywhere) {
    EXPECT_EQ(digestOfShapes(setEveryOption), 16898330862691881986ULL);
}

} // namespace
