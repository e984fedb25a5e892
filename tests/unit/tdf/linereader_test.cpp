// Lines as the trace reader gets them, from a mapped file and from a pipe alike, and the pages
// of a mapped file given back as reading goes.
#include "linereader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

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
    return lines;
}

// Kilobytes of the file's mapping resident in this process, from /proc/self/smaps.
long residentKilobytes(const std::string& path) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inMapping = false;
    long total = 0;
    while (std::getline(smaps, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') != std::string::npos && line.find(' ') > line.find('-'))
            inMapping = line.size() >= path.size() &&
                        line.compare(line.size() - path.size(), path.size(), path) == 0;
        else if (inMapping && line.rfind("Rss:", 0) == 0)
            total += std::stol(line.substr(4));
    }
    return total;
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

TEST(LineReader, GivesBackThePagesOfAMappedFileAsItReads) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("big.tdf").toStdString();
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 1000000; ++i)
            out << "TM " << 10000000 + i << "\n";
    }
    LineReader reader;
    ASSERT_TRUE(reader.open(QString::fromStdString(file)));
    const char* begin;
    const char* end;
    long largest = 0;
    for (int i = 0; reader.next(begin, end); ++i) {
        if (i % 50000 == 0)
            largest = std::max(largest, residentKilobytes(file));
    }
    // The file has 13 MB; a few steps of release stay behind the reading at most.
    EXPECT_GT(largest, 0);
    EXPECT_LT(largest, 4096);
}

} // namespace
