#include "runstats.h"

#include "traceinput.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

#include <algorithm>
#include <vector>

#include <sys/resource.h>

FoldedShape foldedShape(const LoopItem* items, std::size_t count) {
    FoldedShape shape;
    // Loops nest as deep as the input says: walked on a stack of its own.
    std::vector<const Loop*> pending;
    for (std::size_t i = 0; i < count; ++i) {
        if (!items[i].isLoop()) {
            ++shape.objects;
            continue;
        }
        shape.deepestNesting = std::max(shape.deepestNesting, items[i].loop()->depth());
        pending.push_back(items[i].loop());
        while (!pending.empty()) {
            const Loop* loop = pending.back();
            pending.pop_back();
            for (int j = 0; j < loop->length(); ++j) {
                const LoopItem item = loop->body(j);
                if (item.isLoop())
                    pending.push_back(item.loop());
                else
                    ++shape.objects;
            }
        }
    }
    return shape;
}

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
    const QJsonObject document{
        {"input", input},         {"loops", loops},
        {"output", output},       {"ratio", ratio},
        {"phaseSeconds", phases}, {"peakMemoryBytes", number(stats.peakMemoryBytes)},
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
    const QByteArray text = statsJson(stats);
    if (file.write(text) != text.size() || !file.commit())
        failRun(QCoreApplication::translate("Error", "tracomp:Error: can't write file \"%1\": %2\n",
                                            "%1 is a file name, %2 the reason given by the system")
                    .arg(name, file.errorString()));
}
