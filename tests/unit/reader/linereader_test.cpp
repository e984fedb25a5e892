// Lines as the trace reader gets them, from a file and from a pipe alike, and the end of the
// reading when the file changes under it or the system fails to read it.
#include "linereader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines of every kind: empty ones, long ones across the blocks the reader scans, carriage
// returns before line feeds (not part of the line) and elsewhere (part of it).
std::string content(std::vector<std::string>& lines) {
    std::string text;
    for (int i = 0; i < 60000; ++i) {
        std::string line = "ME " + std::to_string(i) + " " + std::to_string(i * 7 % 1000);
        if (i % 97 == 0)
            line.clear();
        if (i % 1000 == 1)
            line = std::string(static_cast<size_t>(200 + i % 300), 'x');
        if (i % 501 == 3)
            line += "\r inside";
        lines.push_back(line);
        text += line + (i % 3 == 0 ? "\r\n" : "\n");
    }
    // The last line has no line feed, and ends in a carriage return that is kept.
    lines.push_back("NT\r");
    text += "NT\r";
    return text;
}

std::vector<std::string> readAll(const QString& path, uint64_t& bytesRead) {
    LineReader reader;
    EXPECT_TRUE(reader.open(path));
    std::vector<std::string> lines;
    const char* begin;
    const char* end;
    while (reader.next(begin, end))
        lines.emplace_back(begin, end);
    bytesRead = reader.bytesRead();
    EXPECT_EQ(reader.failure(), LineReader::Failure::None);
    return lines;
}

TEST(LineReader, ReadsTheSameLinesFromAFileAndFromAPipe) {
    QTemporaryDir dir;
    std::vector<std::string> expected;
    const std::string text = content(expected);
    const std::string file = dir.filePath("t.tdf").toStdString();
    std::ofstream(file, std::ios::binary) << text;

    uint64_t bytes = 0;
    EXPECT_EQ(readAll(QString::fromStdString(file), bytes), expected);
    EXPECT_EQ(bytes, text.size());

    const std::string fifo = dir.filePath("pipe").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << text; });
    EXPECT_EQ(readAll(QString::fromStdString(fifo), bytes), expected);
    writer.join();
    EXPECT_EQ(bytes, text.size());
}

// A change made to the file after its first line was read, by another program.
struct ChangeCase {
    const char* name;
    std::function<void(const std::string& path)> change;
};

const ChangeCase changeCases[] = {
    {"truncated", [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 100000), 0); }},
    {"grown", [](const std::string& path) { std::ofstream(path, std::ios::app) << "ME 1 2\n"; }},
    {"written in place",
     [](const std::string& path) {
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(-8, std::ios::end);
         file << "MR 10\n";
     }},
    {"replaced",
     [](const std::string& path) {
         std::ofstream(path + ".new") << "NT\n";
         ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
     }},
};

TEST(LineReader, StopsWhenTheFileChangesWhileRead) {
    for (const ChangeCase& c : changeCases) {
        QTemporaryDir dir;
        const std::string file = dir.filePath("t.tdf").toStdString();
        {
            // Larger than the block the reader takes at once.
            std::ofstream out(file, std::ios::binary);
            for (int i = 0; i < 400000; ++i)
                out << "TM " << 10000000 + i << "\n";
        }
        // Long ago, so that a write shows in the modification time however coarse its clock.
        const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
        LineReader reader;
        ASSERT_TRUE(reader.open(QString::fromStdString(file)));
        const char* begin;
        const char* end;
        ASSERT_TRUE(reader.next(begin, end));
        c.change(file);
        while (reader.next(begin, end)) {
        }
        EXPECT_EQ(reader.failure(), LineReader::Failure::Changed) << c.name;
    }
}

TEST(LineReader, RefusesADirectoryAndReportsReadErrors) {
    QTemporaryDir dir;
    LineReader reader;
    EXPECT_FALSE(reader.open(dir.path()));
    EXPECT_EQ(reader.errorString(), qt_error_string(EISDIR));

    // Reading this process's memory from its start fails, on every Linux.
    ASSERT_TRUE(reader.open("/proc/self/mem"));
    const char* begin;
    const char* end;
    EXPECT_FALSE(reader.next(begin, end));
    EXPECT_EQ(reader.failure(), LineReader::Failure::ReadError);
    EXPECT_EQ(reader.errorString(), qt_error_string(EIO));
}

} // namespace
