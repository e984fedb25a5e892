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

std::vector<std::string> readAll(const QString& path, uint64_t& bytesRead,
                                 LineReader::Coding coding = LineReader::Coding::ByName) {
    LineReader reader;
    EXPECT_TRUE(reader.open(path, coding));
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

std::string compressed(Compression form, const std::string& text) {
    std::string encoded;
    auto coder = makeCompressor(form, [&](const char* data, size_t size) {
        encoded.append(data, size);
        return true;
    });
    EXPECT_TRUE(coder->write(text.data(), text.size()) && coder->finish());
    return encoded;
}

// A compressed file gives the lines of its text, whether its name or its first bytes (a pipe)
// tell the form; a plain file whose form is told by its first bytes is read as it is.
TEST(LineReader, ReadsCompressedFilesByNameAndBySignature) {
    QTemporaryDir dir;
    std::vector<std::string> expected;
    const std::string text = content(expected);
    const struct {
        Compression form;
        const char* suffix;
    } forms[] = {{Compression::Gzip, ".gz"}, {Compression::Zstd, ".zst"}, {Compression::Xz, ".xz"}};
    for (const auto& form : forms) {
        const std::string encoded = compressed(form.form, text);
        const std::string file = dir.filePath("t.tdf").toStdString() + form.suffix;
        std::ofstream(file, std::ios::binary) << encoded;
        uint64_t bytes = 0;
        EXPECT_EQ(readAll(QString::fromStdString(file), bytes), expected) << form.suffix;
        EXPECT_EQ(bytes, text.size());

        const std::string fifo = dir.filePath("pipe").toStdString() + form.suffix;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // A byte at a time at first: the signature comes in pieces.
        std::thread writer([&] {
            std::ofstream out(fifo, std::ios::binary);
            for (size_t i = 0; i < 5; ++i)
                out.write(encoded.data() + i, 1).flush();
            out.write(encoded.data() + 5, static_cast<long>(encoded.size() - 5));
        });
        EXPECT_EQ(readAll(QString::fromStdString(fifo), bytes, LineReader::Coding::BySignature),
                  expected)
            << form.suffix;
        writer.join();
    }
    const std::string plain = dir.filePath("plain").toStdString();
    std::ofstream(plain, std::ios::binary) << text;
    uint64_t bytes = 0;
    EXPECT_EQ(readAll(QString::fromStdString(plain), bytes, LineReader::Coding::BySignature),
              expected);
    // Shorter than any signature.
    std::ofstream(plain, std::ios::binary) << "NT";
    EXPECT_EQ(readAll(QString::fromStdString(plain), bytes, LineReader::Coding::BySignature),
              std::vector<std::string>{"NT"});
}

// A compressed file cut short gives none of the line it ends in, and says why.
TEST(LineReader, StopsAtATruncatedCompressedFile) {
    QTemporaryDir dir;
    std::vector<std::string> expected;
    const std::string encoded = compressed(Compression::Zstd, content(expected));
    const std::string file = dir.filePath("t.tdf.zst").toStdString();
    std::ofstream(file, std::ios::binary) << encoded.substr(0, encoded.size() / 2);
    LineReader reader;
    ASSERT_TRUE(reader.open(QString::fromStdString(file)));
    size_t lines = 0;
    const char* begin;
    const char* end;
    while (reader.next(begin, end)) {
        ASSERT_LT(lines, expected.size());
        EXPECT_EQ(std::string(begin, end), expected[lines]);
        ++lines;
    }
    EXPECT_EQ(reader.failure(), LineReader::Failure::Corrupt);
    EXPECT_FALSE(reader.errorString().isEmpty());
    EXPECT_GT(lines, 0u);
    EXPECT_LT(lines, expected.size());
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
