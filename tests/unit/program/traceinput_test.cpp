// The reading phases of a run as the programs meet them: a trace that another program changes
// while it is read ends the run instead of passing for a trace.
#include "console.h"
#include "exit.h"
#include "traceinput.h"
#include "tracelistener.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

const QByteArray shared = TRACOMP_TEST_DATA_DIR "/../../e2e/shared/";

// Does something to the trace file when the reader first announces objects, part way in.
class ChangeWhileRead : public TraceListener {
public:
    explicit ChangeWhileRead(std::function<void()> change) : change_(std::move(change)) {}
    void objectsComplete(const ChunkedList<TDFObject*>&, std::size_t) override {
        if (change_)
            change_();
        change_ = nullptr;
    }
    void objectsReleasing() override {}

private:
    std::function<void()> change_;
};

TEST(TraceInput, EndsTheRunWhenTheTraceChangesWhileRead) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("t.tdf");
    {
        // Far more than the reader takes at once, and many announcements.
        QFile file(trace);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SF 1 1\nNI 1 1\nNI 2 2\nCI 1\n");
        for (int i = 0; i < 300000; ++i)
            file.write("ME 10 2\nMR\n");
    }
    const QByteArray traceName = trace.toLocal8Bit();
    ChangeWhileRead truncation([&] { ASSERT_EQ(truncate(traceName.constData(), 1000), 0); });

    std::ostringstream out, err;
    ConsoleCapture capture(out, err);
    TraceInput input({shared + "t.tcf", {shared + "t.tsf"}, traceName, false, false});
    input.setListener(&truncation);
    int status = 0;
    try {
        input.read();
    } catch (const RunExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), "tracomp:Error: file \"" + traceName.toStdString() +
                             "\" changed while it was read.\n");
}

} // namespace
