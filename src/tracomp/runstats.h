// The summary of a run that --stats writes: what was read, found and written, and what it
// cost.
//
// Meant for programs, not people: one JSON object of named sections, each number under a name
// that says its unit where it has one, so that a reader picks what it needs and a later
// version can add keys (a section of the longest loops, say) without breaking it. A phase
// that did not run, and a section of what was not done (the loops of a compact run, the output
// of a run without -o), is null rather than 0, which would be a result.
#pragma once

#include "loop.h"
#include "traceinput.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct RunStats {
    TraceInputSummary input;
    // Objects the dynamic trace made, in all its traces.
    std::uint64_t events = 0;

    struct Loops {
        std::int64_t count = 0;
        // Loops nested in one another, the outermost included; 0 without loops.
        int deepestNesting = 0;
        std::int64_t largestIterationCount = 0;
    };
    std::optional<Loops> loops; // none with -C

    // A loop whose times were kept (-t): where it stands and how long it took, in the unit of
    // the trace's clock.
    struct TimedLoop {
        // Its loop start is this one of the written trace, counted from 1 in writing order.
        std::uint64_t loopStart = 0;
        // Loops nested in it, itself included.
        int depth = 0;
        std::uint64_t start = 0;
        // From first to last event, over all its executions.
        double total = 0;
        std::uint64_t iterations = 0;
        double minimum = 0;
        double mean = 0;
        double maximum = 0;
        // Counted from 1 over all its iterations, in time order.
        std::uint64_t slowest = 0;
    };
    // The longest loops by total duration, longest first; none without -t or with -C.
    std::optional<std::vector<TimedLoop>> longestLoops;
    QString timeUnit;                    // the trace's TU; null when it gave none
    std::optional<double> searchSeconds; // the search left after the reading; none with -C

    struct Output {
        // Trace objects written: in a folded trace, a loop's body once.
        std::uint64_t objects = 0;
        std::uint64_t lines = 0;
        std::uint64_t bytes = 0;
        double seconds = 0;
    };
    std::optional<Output> output; // none without -o

    double totalSeconds = 0;
    std::uint64_t peakMemoryBytes = 0;
};

// The loops among the folded items: their deepest nesting, and the trace objects written for
// them, each loop's body once.
struct FoldedShape {
    std::uint64_t objects = 0;
    int deepestNesting = 0;
};
FoldedShape foldedShape(const LoopItem* items, std::size_t count);
// Adds the shape of more items written after those of this one.
void addShape(FoldedShape& shape, const FoldedShape& more);

// Calls visit(item, nested) for every item of the folded trace in writing order, each loop
// before its body; nested is false at the top level. Loops nest as deep as the input says:
// walked on a stack of its own.
template <typename Visit> void walkFolded(const LoopItem* items, std::size_t count, Visit visit) {
    struct Place {
        const Loop* loop;
        int next;
    };
    std::vector<Place> open;
    for (std::size_t i = 0; i < count; ++i) {
        visit(items[i], false);
        if (!items[i].isLoop())
            continue;
        open.push_back({items[i].loop(), 0});
        while (!open.empty()) {
            Place& place = open.back();
            if (place.next == place.loop->length()) {
                open.pop_back();
                continue;
            }
            const LoopItem item = place.loop->body(place.next++);
            visit(item, true);
            if (item.isLoop())
                open.push_back({item.loop(), 0});
        }
    }
}

// The loops among the folded items whose times are known, longest total first, at most most
// of them; ties keep writing order.
std::vector<RunStats::TimedLoop> longestLoops(const LoopItem* items, std::size_t count,
                                              std::size_t most);

// The most memory the process held at once, in bytes (its peak resident set).
std::uint64_t peakMemoryBytes();

// The summary as a JSON document, the keys of each object in alphabetical order.
QByteArray statsJson(const RunStats& stats);

// Writes the summary to the file, replaced whole; ends the run when it cannot.
void writeStatsFile(const QString& name, const RunStats& stats);
