// The summary of --stats, read back with a JSON parser and checked against what the run
// printed and wrote: the trace files themselves, the verbose statistics, the folded output.
#include "console.h"
#include "tracomp.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The trailing slash matters: file names are appended straight to this string.
const QString examples = QStringLiteral(TRACOMP_TEST_DATA_DIR "/../../../examples/");

// A failed open is reported with the path but does not stop the test, because ASSERT cannot be
// used in a function that returns a value; the caller then goes on with empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// What one run left behind: its exit status, both console streams and the parsed summary. When the
// summary is no JSON object, stats is empty and lookups in it give undefined values.
struct StatsRun {
    int status = 0;
    std::string out;
    std::string err;
    QJsonObject stats;
};

// Runs tracomp on the bundled example, or on another dynamic trace with the example's
// configuration and static trace, with the options given, --stats into dir.
StatsRun runWithStats(const QTemporaryDir& dir, std::vector<std::string> words,
                      const QString& trace = examples + QLatin1String("telephone.tdf")) {
    // The program name has to be argv[0]; the caller's options follow --stats and its file. The
    // summary goes to s.json in dir, so a second run with the same dir replaces the first one's
    // file, while the earlier StatsRun keeps its parsed copy.
    words.insert(words.begin(), {"tracomp", "--stats", dir.filePath("s.json").toStdString()});
    for (const char* name : {"telephone.tcf", "telephone.tsf"})
        words.push_back((examples + QLatin1String(name)).toStdString());
    words.push_back(trace.toStdString());
    // The pointers are taken after the last push_back: growing the vector moves the strings, and
    // the characters of a short string move with them.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    std::ostringstream out, err;
    StatsRun run;
    {
        // The inner block ends the capture before the two streams are read and before the checks
        // below can print anything.
        ConsoleCapture capture(out, err);
        run.status = runTracomp(static_cast<int>(argv.size()), argv.data());
    }
    run.out = out.str();
    run.err = err.str();
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(fileBytes(dir.filePath("s.json")), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(document.isObject());
    run.stats = document.object();
    return run;
}

// The fallback of -1 covers a missing key, a value that is no number and one with a fraction, such
// as 2.5, so none of these can pass for a count.
qint64 integer(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    EXPECT_TRUE(value.isDouble()) << key;
    return value.toInteger(-1);
}

// A number the verbose report printed after its label.
qint64 reported(const std::string& out, const char* pattern) {
    // The first match anywhere in the output counts, and the pattern's first group must hold the
    // digits. Without a match the group is empty and the result is 0, with the failure already
    // recorded.
    const QRegularExpressionMatch match =
        QRegularExpression(QLatin1String(pattern)).match(QString::fromStdString(out));
    EXPECT_TRUE(match.hasMatch()) << pattern;
    return match.captured(1).toLongLong();
}

// The deepest nesting of loop statements in a written trace.
int loopNesting(const QByteArray& trace) {
    // Depth rises at a line that begins with "LS " and falls at a line that is exactly "LE". LS,
    // LS, LE, LE gives 2, while LS, LE, LS, LE gives 1.
    int depth = 0;
    int deepest = 0;
    for (const QByteArray& line : trace.split('\n')) {
        if (line.startsWith("LS "))
            deepest = std::max(deepest, ++depth);
        else if (line == "LE")
            --depth;
    }
    return deepest;
}

TEST(Stats, FoldedRunAgreesWithWhatItReadPrintedAndWrote) {
    QTemporaryDir dir;
    const QString folded = dir.filePath("f.tdf");
    // -v makes the run print the loop figures that are matched further down, and -o gives a
    // written trace to measure.
    const StatsRun run = runWithStats(dir, {"-v", "-o", folded.toStdString()});
    ASSERT_EQ(run.status, 0) << run.err;

    const QByteArray input = fileBytes(examples + QLatin1String("telephone.tdf"));
    const QJsonObject in = run.stats.value("input").toObject();
    EXPECT_EQ(integer(in, "bytes"), input.size());
    // A last line without a newline still counts: "a\nb" has one newline but two lines.
    EXPECT_EQ(integer(in, "lines"), input.count('\n') + (input.endsWith('\n') ? 0 : 1));
    EXPECT_GT(integer(in, "events"), 0);

    const QJsonObject loops = run.stats.value("loops").toObject();
    // The patterns repeat the wording of the verbose report, so a change to that text needs a
    // change here.
    EXPECT_EQ(integer(loops, "count"), reported(run.out, "found (\\d+) loop"));
    EXPECT_EQ(integer(loops, "largestIterationCount"),
              reported(run.out, "max. iterations : (\\d+) times"));
    const QByteArray output = fileBytes(folded);
    // The nesting is counted again from the written file, independently of what the run says about
    // itself. The check after it makes sure that the example really has a loop within a loop;
    // otherwise the comparison would say little.
    EXPECT_EQ(integer(loops, "deepestNesting"), loopNesting(output));
    EXPECT_GE(integer(loops, "deepestNesting"), 2) << "the example nests loops";

    const QJsonObject out = run.stats.value("output").toObject();
    EXPECT_EQ(integer(out, "bytes"), output.size());
    // Unlike the input, the written trace gets no allowance for an unfinished last line: it is
    // expected to end with a newline.
    EXPECT_EQ(integer(out, "lines"), output.count('\n'));
    // Folded, each loop's body is written once.
    EXPECT_GT(integer(out, "objects"), 0);
    EXPECT_LT(integer(out, "objects"), integer(in, "events"));
    // The ratio is input bytes over output bytes, so it is above 1 when the trace shrank. The
    // comparison leaves room for rounding in the last digits.
    EXPECT_DOUBLE_EQ(run.stats.value("ratio").toDouble(),
                     static_cast<double>(input.size()) / static_cast<double>(output.size()));

    const QJsonObject phases = run.stats.value("phaseSeconds").toObject();
    for (const char* phase :
         {"configuration", "staticFiles", "dynamicTrace", "search", "writing"}) {
        ASSERT_TRUE(phases.value(QLatin1String(phase)).isDouble()) << phase;
        EXPECT_GE(phases.value(QLatin1String(phase)).toDouble(), 0) << phase;
        EXPECT_LE(phases.value(QLatin1String(phase)).toDouble(), phases.value("total").toDouble())
            << phase;
    }
    EXPECT_GT(integer(run.stats, "peakMemoryBytes"), 0);
}

// What a run does not do is null, not 0: no loops and no search with -C, no output without -o.
TEST(Stats, WhatARunDidNotDoIsNull) {
    QTemporaryDir dir;
    const StatsRun compact = runWithStats(dir, {"-C", "-o", dir.filePath("c.tdf").toStdString()});
    ASSERT_EQ(compact.status, 0) << compact.err;
    // isNull() is true for a JSON null but not for a missing key, so these checks also require the
    // key to be present.
    EXPECT_TRUE(compact.stats.value("loops").isNull());
    EXPECT_TRUE(compact.stats.value("phaseSeconds").toObject().value("search").isNull());
    // Compact, every object is written.
    EXPECT_EQ(integer(compact.stats.value("output").toObject(), "objects"),
              integer(compact.stats.value("input").toObject(), "events"));

    // With neither -C nor -o the loops are still searched for, though no trace is written; hence
    // the last check wants an object for the loops.
    const StatsRun unwritten = runWithStats(dir, {});
    ASSERT_EQ(unwritten.status, 0) << unwritten.err;
    EXPECT_TRUE(unwritten.stats.value("output").isNull());
    EXPECT_TRUE(unwritten.stats.value("ratio").isNull());
    EXPECT_TRUE(unwritten.stats.value("phaseSeconds").toObject().value("writing").isNull());
    EXPECT_TRUE(unwritten.stats.value("loops").isObject());
}

// The figures of the OT time line after each loop start of a written trace, in order.
std::vector<QMap<QString, QString>> loopTimeLines(const QByteArray& trace) {
    // There is one entry for each "LS " line, so entry i belongs to loop i + 1. A loop without a
    // time line gets an empty map rather than being skipped, which would shift the numbers of the
    // loops after it.
    std::vector<QMap<QString, QString>> lines;
    const QList<QByteArray> all = trace.split('\n');
    for (int i = 0; i < all.size(); ++i) {
        if (!all[i].startsWith("LS "))
            continue;
        QMap<QString, QString> figures;
        if (i + 1 < all.size() && all[i + 1].startsWith("OT time ")) {
            // mid(8) drops the eight characters of "OT time ". A line "OT time n=3 total=21" gives
            // n → 3 and total → 21.
            for (const QByteArray& pair : all[i + 1].mid(8).split(' ')) {
                const int equals = pair.indexOf('=');
                figures.insert(QString::fromLatin1(pair.left(equals)),
                               QString::fromLatin1(pair.mid(equals + 1)));
            }
        }
        lines.push_back(figures);
    }
    return lines;
}

// With -t, the longest loops by total duration, longest first and ten at most, each as its
// OT time line in the written trace says; without -t, none.
TEST(Stats, TimedRunListsTheLongestLoops) {
    QTemporaryDir dir;
    // Twelve loops of different lengths and durations, apart from one another.
    QByteArray trace = "SF 1 1 7\nTU \"us\"\nNI 1 1\nNI 2 2\nCI 1\n";
    // The clock runs on through all the loops, so the time stamps never go back.
    std::uint64_t clock = 1000;
    for (int k = 0; k < 12; ++k) {
        // This other call comes before each loop's repeated calls and keeps neighbouring loops
        // from running into one.
        trace += "TM " + QByteArray::number(clock) + "\nME 13 2\nMR\n";
        for (int i = 0; i < k + 2; ++i) {
            clock += 7;
            trace += "TM " + QByteArray::number(clock) + "\nME 12 1\n";
            // Loop k has k + 2 iterations, and the step (k * 5) % 11 keeps the durations from
            // simply growing with k. For k = 2 the calls last 13, 14, 15 and 13, together 55; for
            // k = 3 they last 7, 8, 9, 7 and 8, together 39. A list left in trace order would
            // therefore not be sorted.
            clock += static_cast<std::uint64_t>(3 + (k * 5) % 11 + i % 3);
            trace += "TM " + QByteArray::number(clock) + "\nMR\n";
        }
    }
    const QString input = dir.filePath("t.tdf");
    {
        // The block closes the file, and so flushes it, before the run reads it.
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(trace);
    }
    const QString folded = dir.filePath("f.tdf");
    const StatsRun timed = runWithStats(dir, {"-t", "-o", folded.toStdString()}, input);
    ASSERT_EQ(timed.status, 0) << timed.err;
    EXPECT_EQ(timed.stats.value("timeUnit").toString(), QStringLiteral("us"));
    const std::vector<QMap<QString, QString>> lines = loopTimeLines(fileBytes(folded));
    // More than ten loops are needed, or the limit of ten would not be put to the test.
    ASSERT_GT(lines.size(), 10u);
    const QJsonArray longest = timed.stats.value("longestLoops").toArray();
    ASSERT_EQ(longest.size(), 10);
    // Higher than any total here, so the first entry passes the order check.
    double previous = 1e300;
    std::vector<bool> listed(lines.size(), false);
    for (const QJsonValue& value : longest) {
        const QJsonObject loop = value.toObject();
        const qint64 start = integer(loop, "loopStart");
        // loopStart counts the loop starts of the written trace from 1. The range is asserted
        // because the number is used as an index right after.
        ASSERT_GE(start, 1);
        ASSERT_LE(start, static_cast<qint64>(lines.size()));
        const QMap<QString, QString>& figures = lines[static_cast<std::size_t>(start - 1)];
        listed[static_cast<std::size_t>(start - 1)] = true;
        // The summary spells out names that the time line shortens: iterations is n there, minimum
        // is min and maximum is max.
        EXPECT_EQ(loop.value("total").toDouble(), figures.value("total").toDouble()) << start;
        EXPECT_EQ(integer(loop, "iterations"), figures.value("n").toLongLong()) << start;
        EXPECT_EQ(integer(loop, "start"), figures.value("start").toLongLong()) << start;
        EXPECT_EQ(loop.value("minimum").toDouble(), figures.value("min").toDouble()) << start;
        EXPECT_EQ(loop.value("maximum").toDouble(), figures.value("max").toDouble()) << start;
        EXPECT_EQ(integer(loop, "slowest"), figures.value("slowest").toLongLong()) << start;
        // Equal totals may follow one another in either order.
        EXPECT_LE(loop.value("total").toDouble(), previous);
        previous = loop.value("total").toDouble();
    }
    // previous now holds the smallest total listed. A loop left out may equal it but not exceed
    // it; loops without a time line have no total to compare.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!listed[i] && lines[i].contains("total"))
            EXPECT_LE(lines[i].value("total").toDouble(), previous) << "loop " << i + 1;
    }

    // The same trace without -t shows that the option, not the time stamps in the input, brings
    // the list and the unit.
    const StatsRun untimed = runWithStats(dir, {"-o", folded.toStdString()}, input);
    ASSERT_EQ(untimed.status, 0) << untimed.err;
    EXPECT_TRUE(untimed.stats.value("longestLoops").isNull());
    EXPECT_TRUE(untimed.stats.value("timeUnit").isNull());
}

} // namespace
