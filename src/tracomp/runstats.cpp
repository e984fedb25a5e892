/*
 * Measures a folded trace and turns the figures of a run into one JSON file. The shape and the
 * longest loops both come from walkFolded, which visits a loop's body once however often it
 * repeats, so they describe the trace as written, not as executed. The functions share no state: a
 * caller can take the shape batch by batch, as StreamedOutput does, and put the results into a
 * RunStats. writeStatsFile then has statsJson render that, with each unset optional becoming null,
 * and replaces the file in one step where it can.
 */
#include "runstats.h"

#include "traceinput.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include <algorithm>
#include <vector>

#include <sys/resource.h>

// Batches are written one after another, never inside each other, so objects add up but nesting
// takes the larger: 10 objects at depth 2 and 5 at depth 3 give 15 at depth 3.
void addShape(FoldedShape& shape, const FoldedShape& more) {
    shape.objects += more.objects;
    shape.deepestNesting = std::max(shape.deepestNesting, more.deepestNesting);
}

// A loop's depth already includes the loops nested in it, so only top-level loops are compared. A
// loop of 100 iterations over three plain objects adds 3 objects, not 300.
FoldedShape foldedShape(const LoopItem* items, std::size_t count) {
    FoldedShape shape;
    walkFolded(items, count, [&shape](LoopItem item, bool nested) {
        if (!item.isLoop())
            ++shape.objects;
        else if (!nested)
            shape.deepestNesting = std::max(shape.deepestNesting, item.loop()->depth());
    });
    return shape;
}

std::vector<RunStats::TimedLoop> longestLoops(const LoopItem* items, std::size_t count,
                                              std::size_t most) {
    std::vector<RunStats::TimedLoop> found;
    std::uint64_t loopStarts = 0;
    walkFolded(items, count, [&found, &loopStarts](LoopItem item, bool) {
        if (!item.isLoop())
            return;
        // Counted before the loops without times are skipped, since the number must match the loop
        // starts of the written trace: if only the second loop has times, it is still number 2.
        ++loopStarts;
        const Loop* loop = item.loop();
        const LoopTimes* times = loop->times();
        // Past this check the count is above 0, which the division for the mean relies on.
        if (!times || !times->iterations.known || times->iterations.count == 0)
            return;
        const IterationTimes& iterations = times->iterations;
        RunStats::TimedLoop timed;
        timed.loopStart = loopStarts;
        timed.depth = loop->depth();
        timed.start = times->first;
        timed.total = static_cast<double>(times->total());
        timed.iterations = iterations.count;
        timed.minimum = static_cast<double>(iterations.min);
        timed.maximum = static_cast<double>(iterations.max);
        // Both sides are converted before dividing to keep the fraction: a sum of 7 over 2
        // iterations gives 3.5.
        timed.mean = static_cast<double>(iterations.sum) / static_cast<double>(iterations.count);
        timed.slowest = iterations.slowest;
        found.push_back(timed);
    });
    // Sorting has to come before the cut below, which would otherwise keep the first loops written
    // instead of the longest. Only a stable sort keeps ties in writing order.
    std::stable_sort(found.begin(), found.end(),
                     [](const RunStats::TimedLoop& a, const RunStats::TimedLoop& b) {
                         return a.total > b.total;
                     });
    if (found.size() > most)
        found.resize(most);
    return found;
}

// Gives 0 when the system call fails.
std::uint64_t peakMemoryBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    // Linux counts it in kibibytes.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

namespace {

// Counts are exact in a JSON number up to 2^53, far beyond any trace.
QJsonValue number(std::uint64_t value) {
    // The cast also picks the constructor: QJsonValue has none for unsigned 64-bit integers, and
    // the call would be ambiguous.
    return QJsonValue(static_cast<double>(value));
}

QJsonValue seconds(std::optional<double> value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QByteArray statsJson(const RunStats& stats) {
    QJsonObject input{{"events", number(stats.events)},
                      {"lines", number(stats.input.lines)},
                      {"bytes", number(stats.input.bytes)}};
    QJsonValue loops(QJsonValue::Null);
    if (stats.loops)
        loops =
            QJsonObject{{"count", number(static_cast<std::uint64_t>(stats.loops->count))},
                        {"deepestNesting", stats.loops->deepestNesting},
                        {"largestIterationCount",
                         number(static_cast<std::uint64_t>(stats.loops->largestIterationCount))}};
    QJsonValue output(QJsonValue::Null);
    QJsonValue ratio(QJsonValue::Null);
    if (stats.output) {
        output = QJsonObject{{"objects", number(stats.output->objects)},
                             {"lines", number(stats.output->lines)},
                             {"bytes", number(stats.output->bytes)}};
        // An empty output leaves the ratio null, avoiding a division by zero. Otherwise 1000 bytes
        // read and 250 written give 4.
        if (stats.output->bytes > 0)
            ratio =
                static_cast<double>(stats.input.bytes) / static_cast<double>(stats.output->bytes);
    }
    const QJsonObject phases{
        {"configuration", stats.input.configurationSeconds},
        {"staticFiles", stats.input.staticSeconds},
        {"dynamicTrace", stats.input.dynamicSeconds},
        {"search", seconds(stats.searchSeconds)},
        {"writing",
         seconds(stats.output ? std::optional<double>(stats.output->seconds) : std::nullopt)},
        {"total", stats.totalSeconds},
    };
    // Null means no list was made; a list in which no loop qualified is written as an empty array.
    QJsonValue longest(QJsonValue::Null);
    if (stats.longestLoops) {
        QJsonArray list;
        for (const RunStats::TimedLoop& loop : *stats.longestLoops)
            list.append(QJsonObject{{"loopStart", number(loop.loopStart)},
                                    {"depth", loop.depth},
                                    {"start", number(loop.start)},
                                    {"total", loop.total},
                                    {"iterations", number(loop.iterations)},
                                    {"minimum", loop.minimum},
                                    {"mean", loop.mean},
                                    {"maximum", loop.maximum},
                                    {"slowest", number(loop.slowest)}});
        longest = list;
    }
    // A null QString would turn into an empty JSON string, so a missing time unit is made null
    // explicitly.
    const QJsonObject document{
        {"input", input},
        {"loops", loops},
        {"longestLoops", longest},
        {"timeUnit",
         stats.timeUnit.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(stats.timeUnit)},
        {"output", output},
        {"ratio", ratio},
        {"phaseSeconds", phases},
        {"peakMemoryBytes", number(stats.peakMemoryBytes)},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

void writeStatsFile(const QString& name, const RunStats& stats) {
    QSaveFile file(name);
    // A device or a folder that takes no new file is written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        failRun(QCoreApplication::translate("Error",
                                            "tracomp:Error: can't open file \"%1\" for writing.\n",
                                            "%1 is a file name")
                    .arg(name) +
                systemReason(name, file.errorString()));
    // QSaveFile puts the new content in place only at commit, so a short write or a failed commit
    // leaves an existing file as it was, unless it is being written directly.
    const QByteArray text = statsJson(stats);
    if (file.write(text) != text.size() || !file.commit())
        failRun(QCoreApplication::translate("Error", "tracomp:Error: can't write file \"%1\": %2\n",
                                            "%1 is a file name, %2 the reason given by the system")
                    .arg(name, file.errorString()));
}
