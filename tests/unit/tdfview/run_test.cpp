// Whole runs of tdfview, for the limits of one picture.
//
// The runs are made in-process on files written into a temporary folder, with the console
// captured; the trace that is too long for one picture is generated here rather than kept in
// the repository.
#include "tdfview.h"

#include "console.h"
#include "diagnostics.h"
#include "layout.h"
#include "view_fixture.h"
#include "window.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sstream>

namespace {

// What one in-process run leaves behind: the value runTdfview returned, and the two captured
// streams with the messages that the tests compare word for word.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Googletest builds a new fixture for each test, so each starts with an empty folder that holds
// just the configuration c.tcf and the static block s.tsf. A test adds its own t.tdf with write(),
// names files through path() and passes them to run().
class Runs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        write("c.tcf", viewtest::configText());
        write("s.tsf", viewtest::block());
        // The counter lives outside the fixture, so errors counted in one test would otherwise
        // still stand when the next one runs in the same process.
        errorCount = 0;
    }

    // A failed assertion here leaves this helper but not the calling test. The file is closed when
    // the function returns, so its content is on disk before a run opens it.
    void write(const char* name, const std::string& content) {
        QFile file(directory_.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), static_cast<qint64>(content.size()));
    }

    std::string path(const char* name) const {
        return directory_.filePath(QString::fromLatin1(name)).toStdString();
    }

    // The arguments are taken by value because the program name is put in front of them and
    // runTdfview gets writable pointers into the strings.
    RunResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "tdfview");
        std::vector<char*> argv;
        // The pointers are taken after the insertion above; inserting later could move the strings
        // and leave argv dangling.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // As for a real main, argv ends in a null pointer that the count passed along leaves out.
        argv.push_back(nullptr);
        std::ostringstream out;
        std::ostringstream err;
        RunResult result;
        {
            // Console errors and diagnostics share err, so a test sees them in one text. The block
            // ends both captures before the streams are read.
            ConsoleCapture console(out, err);
            DiagnosticCapture diagnostics(err);
            result.status = runTdfview(static_cast<int>(arguments.size()), argv.data());
        }
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    QTemporaryDir directory_;
};

// Two lifelines and calls from a to b, making objects events.
std::string traceOf(size_t events) {
    // The two NI lines are the first two events, which is why the loop starts at 2; SF and CI are
    // not counted. For 10 events the loop adds 8 lines, calls at even i and returns at odd i.
    std::string lines = "SF 1 1\nNI 1 1\nNI 2 2\nCI 1\n";
    for (size_t i = 2; i < events; ++i)
        lines += i % 2 ? "MR\n" : "ME 10 2\n";
    return lines;
}

TEST_F(Runs, ATraceTooLongForOnePictureIsRefused) {
    // One event over the limit. The message below spells the limits out as numbers, so a change of
    // maxDiagramEvents or maxDiagramSize has to be followed there.
    write("t.tdf", traceOf(maxDiagramEvents + 1));
    const RunResult refused =
        run({"-o", path("d.svg"), path("c.tcf"), path("s.tsf"), path("t.tdf")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tdfview:Error: 50001 events are too many for one picture (at most "
                           "50000 events, 8388607 pixels wide or high).\nDraw a part of the "
                           "trace with --from N --count M.\n");
    // This must be looked at before the next run, which writes to the same name.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("d.svg"))));

    // The largest window is drawn.
    const RunResult drawn = run({"--from", "1", "--count", "50000", "-o", path("d.svg"),
                                 path("c.tcf"), path("s.tsf"), path("t.tdf")});
    // Events count from 0, so 50000 events from event 1 reach the last one, number 50000, and
    // leave out just event 0. That is exactly the limit.
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    QFile svg(QString::fromStdString(path("d.svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().startsWith("<?xml"));
}

TEST_F(Runs, APictureTooWideIsRefused) {
    // Fewer events than the limit, but more lifelines with long names than columns of 200
    // pixels fit (the heads of long names take more).
    std::string lines = "SF 1 1\n";
    // With a limit of 8388607 this gives 41943 + 1 = 41944 lifelines, and 41944 columns of 200
    // pixels make 8388800, just too wide.
    const int lifelines = maxDiagramSize / 200 + 1;
    // Keeps the test about width: with more lifelines than events allowed, the run would be
    // refused for their number instead.
    ASSERT_LT(lifelines, static_cast<int>(maxDiagramEvents));
    for (int i = 1; i <= lifelines; ++i)
        lines += "NI 1 " + std::to_string(i) + " \"A LIFELINE WITH A VERY LONG NAME " +
                 std::to_string(i) + "\"\n";
    write("t.tdf", lines);
    const RunResult result =
        run({"-o", path("d.svg"), path("c.tcf"), path("s.tsf"), path("t.tdf")});
    EXPECT_EQ(result.status, 1);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(result.err.rfind("tdfview:Error: " + std::to_string(lifelines) +
                                   " events are too many for one picture",
                               0),
              0u)
        << result.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("d.svg"))));
}

TEST_F(Runs, AWindowPastTheEndIsRefused) {
    write("t.tdf", traceOf(10));
    // The events are numbered 0 to 9, so 10 is the first start that is refused.
    const RunResult result =
        run({"--from", "10", "-o", path("d.svg"), path("c.tcf"), path("s.tsf"), path("t.tdf")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "tdfview:Error: the trace has 10 events; --from 10 is past its end.\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("d.svg"))));
}

TEST_F(Runs, VerboseRunTellsTheWindow) {
    write("t.tdf", traceOf(10));
    // Three events from number 2 are 2, 3 and 4: the message names the last event drawn, not the
    // one after it.
    const RunResult result = run({"-v", "-f", "mermaid", "--from", "2", "--count", "3", "-o",
                                  path("d.mmd"), path("c.tcf"), path("s.tsf"), path("t.tdf")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("drawing events 2 to 4 of 10 ...\n"), std::string::npos)
        << result.out;
}

} // namespace
