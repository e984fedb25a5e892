// The output file as the programs use it: opening says nothing, the writing is announced apart,
// and a restart that cannot take bytes back ends the run with the write failure's message.
#include "console.h"
#include "exit.h"
#include "file_contents.h"
#include "outputfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// The captured text builds up, so each check compares all that was printed since the start: still
// nothing after announce(false), one line after announce(true).
TEST(OutputFile, OpeningIsSilentAndTheWritingIsAnnouncedApart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.tdf");
    const std::string line = "writing \"" + path.toStdString() + "\" ...\n";
    std::ostringstream out, err;
    ConsoleCapture capture(out, err);
    {
        OutputFile output(path);
        EXPECT_EQ(out.str(), "");
        output.announce(false);
        EXPECT_EQ(out.str(), "");
        output.announce(true);
        EXPECT_EQ(out.str(), line);
        output.stream() << "NT\n";
        output.commit();
    }
    EXPECT_EQ(fileContents(path), "NT\n");
    out.str("");
    {
        // The constructor announces by itself when its second argument is true; out was emptied
        // above so that this line stands alone.
        OutputFile output(path, true);
        EXPECT_EQ(out.str(), line);
    }
    EXPECT_EQ(err.str(), "");
}

TEST(OutputFile, OpeningThatFailsEndsTheRunWithTheSystemsReason) {
    QTemporaryDir dir;
    // The directory "no" is never created, so the opening fails with ENOENT, whose text ends the
    // expected message.
    const QString path = dir.filePath("no/out.tdf");
    std::ostringstream out, err;
    ConsoleCapture capture(out, err);
    int status = 0;
    try {
        OutputFile output(path);
    } catch (const RunExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "tracomp:Error: can't open file \"" + path.toStdString() +
                             "\" for writing.\ntracomp:" + path.toStdString() +
                             ": No such file or directory\n");
}

TEST(OutputFile, RestartKeepsTheLastTraceOrEndsTheRunWhereBytesAreGone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.tdf");
    std::ostringstream out, err;
    ConsoleCapture capture(out, err);
    {
        OutputFile output(path);
        EXPECT_TRUE(output.canRestart());
        output.stream() << "NT\nfirst\n";
        // Sends the first trace out of the stream before the restart, which then has to take back
        // bytes already written, not just drop a buffer.
        output.stream().flush();
        output.restart();
        output.stream() << "NT\nlast\n";
        output.commit();
    }
    EXPECT_EQ(fileContents(path), "NT\nlast\n");

    // A pipe cannot seek, so bytes once written stay written; that is the case in which restart()
    // ends the run.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const QString pipeName = QStringLiteral("/dev/fd/%1").arg(ends[1]);
    int status = 0;
    try {
        OutputFile output(pipeName);
        output.stream() << "NT\nfirst\n";
        output.stream().flush();
        EXPECT_FALSE(output.canRestart());
        output.restart();
    } catch (const RunExit& exit) {
        status = exit.status;
    }
    // The read end stays open until the output file is gone, since writing to a pipe without a
    // reader raises SIGPIPE.
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(status, 1);
    // err was not emptied in between, so this also shows that the restart on the regular file
    // printed no error.
    EXPECT_EQ(err.str(), "tracomp:Error: can't write file \"" + pipeName.toStdString() +
                             "\": " + qt_error_string(ESPIPE).toStdString() + "\n");
}

} // namespace
