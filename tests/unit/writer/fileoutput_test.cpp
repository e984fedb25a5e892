// A file output that starts over, and the standard output held back until commit.
//
// A run that meets a new trace keeps only the last one, whatever was written of the earlier:
// the committed file, plain or compressed, must hold exactly the bytes after the last restart,
// and a file it replaces must stay as it was until then. The standard output is redirected
// inside the tests to a pipe or a file, so that what reaches it, and when, can be seen.
#include "compression.h"
#include "file_contents.h"
#include "traceoutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// Lines of a trace, far more than the output's buffer holds when count is large.
std::string traceLines(int count, int seed) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "ME " + std::to_string((i * 7 + seed) % 1000) + " 2\nMR\n";
    return text;
}

std::string decode(const QString& path) {
    const std::string encoded = fileContents(path);
    auto decoder = makeDecompressor(compressionOfName(path));
    std::string decoded(size_t(64) << 20, '\0');
    const char* in = encoded.data();
    char* out = &decoded[0];
    if (!decoder->decode(in, encoded.data() + encoded.size(), out, &decoded[0] + decoded.size(),
                         true))
        return "<corrupt: " + decoder->errorString().toStdString() + ">";
    decoded.resize(static_cast<size_t>(out - decoded.data()));
    return decoded;
}

// The files in the folder other than the one named.
QStringList othersThan(const QTemporaryDir& dir, const QString& name) {
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(name);
    return files;
}

// Lines that compress about four to one, so that encoded bytes soon reach the file.
std::string noisyLines(int count) {
    std::string text;
    uint32_t state = 1;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        text += "ME " + std::to_string(state >> 1) + " 2\n";
    }
    return text;
}

// What is written before a restart: nothing, a piece still in the buffer, and a few mebibytes
// already handed on.
const std::string& earlierText(int which) {
    static const std::string texts[] = {"", traceLines(3, 2), noisyLines(200000)};
    return texts[which];
}
const int earlierKinds = 3;

TEST(FileTraceOutput, RestartCommitsOnlyWhatFollowsAndLeavesTheOldFileUntilThen) {
    for (int which = 0; which < earlierKinds; ++which) {
        SCOPED_TRACE(earlierText(which).size());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("out.tdf");
        writeFile(path, "earlier\n");
        const std::string later = traceLines(150000, 1);
        {
            FileTraceOutput output;
            ASSERT_TRUE(output.open(path));
            output.countLines();
            output.write(earlierText(which).data(), earlierText(which).size());
            EXPECT_TRUE(output.canRestart());
            ASSERT_TRUE(output.restart()) << output.errorString().toStdString();
            EXPECT_EQ(output.size(), 0u);
            EXPECT_EQ(output.lines(), 0u);
            output.write(later.data(), later.size());
            ASSERT_TRUE(output.flush());
            EXPECT_EQ(fileContents(path), "earlier\n");
            ASSERT_TRUE(output.commit()) << output.errorString().toStdString();
            EXPECT_EQ(output.size(), later.size());
            EXPECT_EQ(output.lines(), 300000u);
        }
        EXPECT_TRUE(fileContents(path) == later);
        EXPECT_EQ(othersThan(dir, "out.tdf"), QStringList());
    }
}

TEST(FileTraceOutput, AbandonedAfterRestartLeavesTheOldFileAndNoTemporary) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.tdf");
    writeFile(path, "earlier\n");
    {
        FileTraceOutput output;
        ASSERT_TRUE(output.open(path));
        const std::string text = traceLines(200000, 3);
        output.write(text.data(), text.size());
        ASSERT_TRUE(output.restart());
        output.write(text.data(), text.size());
        ASSERT_TRUE(output.flush());
    }
    EXPECT_EQ(fileContents(path), "earlier\n");
    EXPECT_EQ(othersThan(dir, "out.tdf"), QStringList());
}

// The coder starts a stream of its own: a decoder that takes streams one after the other would
// show a stale one, and one cut short would not decode at all.
TEST(FileTraceOutput, RestartOfACompressedFormDecodesToWhatFollows) {
    const std::string later = traceLines(100000, 4);
    for (const char* suffix : {".gz", ".zst", ".xz"}) {
        for (int which = 0; which < earlierKinds; ++which) {
            const std::string& earlier = earlierText(which);
            SCOPED_TRACE(std::string(suffix) + " " + std::to_string(earlier.size()));
            QTemporaryDir dir;
            const QString name = QStringLiteral("out.tdf") + QLatin1String(suffix);
            const QString path = dir.filePath(name);
            {
                FileTraceOutput output;
                ASSERT_TRUE(output.open(path));
                output.write(earlier.data(), earlier.size());
                ASSERT_TRUE(output.flush());
                ASSERT_TRUE(output.restart()) << output.errorString().toStdString();
                output.write(later.data(), later.size());
                ASSERT_TRUE(output.commit()) << output.errorString().toStdString();
            }
            EXPECT_TRUE(decode(path) == later);
        }
    }
}

// A pipe written directly takes back nothing once bytes went into it; until then the buffer
// alone is dropped.
TEST(FileTraceOutput, DirectOutputRestartsOnlyWhileNothingWentOut) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    FileTraceOutput output;
    ASSERT_TRUE(output.open(QStringLiteral("/dev/fd/%1").arg(ends[1])));
    EXPECT_FALSE(output.replacing());
    EXPECT_FALSE(output.spooled());
    output << "dropped\n";
    EXPECT_TRUE(output.canRestart());
    ASSERT_TRUE(output.restart());
    output << "kept\n";
    ASSERT_TRUE(output.flush());
    char got[64];
    EXPECT_EQ(read(ends[0], got, sizeof got), 5);
    EXPECT_EQ(std::string(got, 5), "kept\n");
    EXPECT_FALSE(output.canRestart());
    EXPECT_FALSE(output.restart());
    EXPECT_EQ(output.errorString(), qt_error_string(ESPIPE));
    // The output has failed: a trace with a missing start is worth nothing.
    output << "more\n";
    EXPECT_FALSE(output.commit());
    EXPECT_EQ(read(ends[0], got, sizeof got), -1);
    close(ends[0]);
    close(ends[1]);
}

TEST(FileTraceOutput, RestartAfterAFailedWriteFails) {
    FileTraceOutput full;
    if (!full.open("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string text = traceLines(200000, 6);
    full.write(text.data(), text.size());
    EXPECT_FALSE(full.restart());
    EXPECT_EQ(full.errorString(), qt_error_string(ENOSPC));
    EXPECT_FALSE(full.commit());
}

// Sends the standard output to the descriptor for its lifetime.
class StandardOutputTo {
public:
    explicit StandardOutputTo(int descriptor) : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        dup2(descriptor, STDOUT_FILENO);
    }
    ~StandardOutputTo() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    StandardOutputTo(const StandardOutputTo&) = delete;
    StandardOutputTo& operator=(const StandardOutputTo&) = delete;

private:
    int saved_;
};

bool readable(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    return poll(&ready, 1, 0) == 1;
}

std::string readAll(int descriptor) {
    std::string text;
    char block[65536];
    for (ssize_t got; (got = read(descriptor, block, sizeof block)) > 0;)
        text.append(block, static_cast<size_t>(got));
    return text;
}

// Writes a dropped trace, restarts, writes the kept one; true when each step went well.
bool writeRestartWrite(FileTraceOutput& output, const std::string& kept) {
    const std::string dropped = traceLines(200000, 7);
    output.write(dropped.data(), dropped.size());
    if (!output.flush() || !output.canRestart() || !output.restart())
        return false;
    output.write(kept.data(), kept.size());
    return output.flush();
}

bool openAs(FileTraceOutput& output, const char* name) {
    return std::string(name) == "-" ? output.openStandardOutput() : output.open(name);
}

// Through a pipe the kernel copies by sendfile, into a file by copy_file_range, and into a
// file opened to append (which both refuse) by reads and writes.
TEST(FileTraceOutput, StandardOutputGetsNothingBeforeCommitAndThenExactlyTheLastTrace) {
    const std::string kept = traceLines(150000, 8);
    for (const char* name : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(name);
        {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            bool opened = false, written = false, early = false, committed = false;
            std::string received;
            std::thread reader;
            {
                StandardOutputTo redirect(ends[1]);
                FileTraceOutput output;
                opened = openAs(output, name) && output.spooled();
                written = opened && writeRestartWrite(output, kept);
                early = readable(ends[0]);
                // More than the pipe holds: it must be read while the copy goes on.
                reader = std::thread([&] { received = readAll(ends[0]); });
                committed = written && output.commit();
            }
            // The reader meets the end once no write end is left.
            close(ends[1]);
            reader.join();
            close(ends[0]);
            EXPECT_TRUE(opened && written && committed);
            EXPECT_FALSE(early);
            EXPECT_TRUE(received == kept) << received.size();
        }
        for (const bool append : {false, true}) {
            SCOPED_TRACE(append ? "file opened to append" : "file");
            QTemporaryDir dir;
            const QByteArray path = QFile::encodeName(dir.filePath("out.tdf"));
            const int file =
                ::open(path.constData(), O_WRONLY | O_CREAT | (append ? O_APPEND : 0), 0600);
            ASSERT_GE(file, 0);
            ASSERT_EQ(::write(file, "before\n", 7), 7);
            bool opened = false, written = false, committed = false;
            std::string beforeCommit;
            {
                StandardOutputTo redirect(file);
                FileTraceOutput output;
                opened = openAs(output, name) && output.spooled();
                written = opened && writeRestartWrite(output, kept);
                beforeCommit = fileContents(path);
                committed = written && output.commit();
            }
            close(file);
            EXPECT_TRUE(opened && written && committed);
            EXPECT_EQ(beforeCommit, "before\n");
            EXPECT_TRUE(fileContents(path) == "before\n" + kept);
        }
    }
}

TEST(FileTraceOutput, StandardOutputReportsTheSystemsReasonWhenTheCopyFails) {
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const int full = ::open("/dev/full", O_WRONLY);
    const struct {
        const char* name;
        int descriptor;
        int reason;
    } cases[] = {{"closed pipe", ends[1], EPIPE}, {"full device", full, ENOSPC}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.descriptor < 0)
            continue;
        bool opened = false, committed = true;
        QString error;
        {
            StandardOutputTo redirect(c.descriptor);
            FileTraceOutput output;
            opened = output.openStandardOutput();
            const std::string text = traceLines(200000, 9);
            output.write(text.data(), text.size());
            committed = output.commit();
            error = output.errorString();
        }
        EXPECT_TRUE(opened);
        EXPECT_FALSE(committed);
        EXPECT_EQ(error, qt_error_string(c.reason));
    }
    close(ends[1]);
    if (full >= 0)
        close(full);
    std::signal(SIGPIPE, previous);
}

// The spool lives in the temporary folder without a name; where that folder is missing, the
// standard output cannot be opened, and says why.
TEST(FileTraceOutput, StandardOutputIsHeldInAnUnnamedFileOfTheTemporaryFolder) {
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("TMPDIR");
    const bool hadPrevious = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    {
        FileTraceOutput output;
        EXPECT_TRUE(output.openStandardOutput()) << output.errorString().toStdString();
        const std::string text = traceLines(200000, 10);
        output.write(text.data(), text.size());
        EXPECT_TRUE(output.flush());
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
    qputenv("TMPDIR", QFile::encodeName(dir.filePath("missing")));
    FileTraceOutput output;
    EXPECT_FALSE(output.openStandardOutput());
    EXPECT_EQ(output.errorString(), qt_error_string(ENOENT));
    if (hadPrevious)
        qputenv("TMPDIR", previous);
    else
        qunsetenv("TMPDIR");
}

} // namespace
