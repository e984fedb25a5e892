// Synthetic traces: a configuration, a static trace and a dynamic trace of a chosen shape.
//
// Benchmarks need traces of millions of events, and tests need many small traces that differ
// in every detail; both come from here. A trace is a run of a simulated program: lifelines are
// bound and deleted, call each other (synchronously, or through asynchronous calls completed
// later) and return. The shape decides how often the run repeats itself. Everything depends
// only on the options, the seed included, so a trace can be made again byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tracegen {

enum class Shape {
    // A call tree whose calls repeat, nested: what loop folding is for.
    Tree,
    // Calls that never repeat: the siblings of a call never share a model.
    Flat,
    // Stretches of both, with asynchronous calls, modeless lifelines, block switches, styles,
    // links, quoted names and deletions of every kind.
    Mix,
};

// Parses "tree", "flat" or "mix"; false for anything else.
bool parseShape(const std::string& name, Shape& shape);

struct Options {
    Shape shape = Shape::Mix;
    // Messages to write; the calls still open at the end are then returned.
    uint64_t messages = 1000;
    uint64_t seed = 1;
    // Glyphs on messages and returns in every shape; the mixed shape also puts glyphs on
    // lifelines and actions between its calls. Off by default, so that a seed keeps giving
    // the same trace whether or not a caller knows of this.
    bool decorations = false;

    // The statements below come on top of a shape; each is off by default, for the same reason.
    // Time statements: none, a TM, TS or TU now and then, a TM before every line, or a TM
    // before every line that now and then goes back.
    enum class Time { None, Some, Every, Back };
    Time time = Time::None;
    // Thread statements between call trees, making threads run and wait.
    bool threads = false;
    // HS statements now and then.
    bool heap = false;
    // Notes on messages and on lifelines.
    bool notes = false;
    // Actions, plain and in blocks.
    bool actions = false;
    // Synchronisations of chosen lifelines and of all of them.
    bool synchronisations = false;
    // The external-trigger mode and its start and stop, once per trace.
    bool triggers = false;
    // Loop statements: around repeated subtrees instead of the repetitions, around nothing,
    // with 0 or 1 iterations, and one left open at the end of some traces.
    bool inputLoops = false;
    // New traces, each starting again from its definition blocks.
    bool newTraces = false;
    // Calls of the same model open in two threads at once, returned in the order the threads
    // run: a return closes the call of its own thread, not the newer one of the other.
    bool overlappingThreads = false;
};

// Parses "none", "some" or "every"; false for anything else.
bool parseTime(const std::string& name, Options::Time& time);

// The configuration (.tcf) and the static trace (.tsf) the dynamic trace refers to.
std::string configurationText();
std::string staticText();

// What a dynamic trace holds, as the reader will see it.
struct Counts {
    uint64_t lines = 0;
    uint64_t messages = 0;
    // Trace objects the reader holds after reading the trace: those since its last new-trace
    // statement.
    uint64_t objects = 0;
};

// Writes the dynamic trace (.tdf) through sink, in pieces of some ten kilobytes.
Counts generateDynamic(const Options& options, const std::function<void(const std::string&)>& sink);

// The whole dynamic trace as one string (small traces).
std::string dynamicText(const Options& options, Counts* counts = nullptr);

} // namespace tracegen
