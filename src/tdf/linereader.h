// Reads a text file line by line.
//
// Traces are read at the speed of the disk: a regular file is mapped into memory and its lines
// are handed out as views into the mapping, with no copy at all; anything else (a pipe, a
// device) is read in large blocks into a buffer. Either way there is no length limit: a long
// line is kept whole. The line feed ends a line; a carriage return
// right before it belongs to the line end. A last line without a line feed is a line too.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens the file for reading; false when it cannot be opened.
    bool open(const QString& path);
    void close();

    // The next line, without its line end; false at the end of the file. The view stays valid
    // until the next call.
    bool next(const char*& begin, const char*& end) {
        return mapped_ ? nextMapped(begin, end) : nextBuffered(begin, end);
    }

    // Bytes handed out so far, line ends included.
    uint64_t bytesRead() const { return consumed_; }

private:
    bool fill();
    bool nextMapped(const char*& begin, const char*& end);
    bool nextBuffered(const char*& begin, const char*& end);
    // Hands out [start_, at) as a line and goes on at next: past the line feed at at, or at
    // the end of the data for a last line without one.
    void handOut(const char* data, size_t at, size_t next, const char*& begin, const char*& end) {
        begin = data + start_;
        end = data + at;
        // Only a line feed has a carriage return before it as part of the line end.
        if (next != at && end != begin && end[-1] == '\r')
            --end;
        const size_t lineStart = start_;
        consumed_ += next - start_;
        start_ = next;
        // Only what lies before the line handed out: the caller reads the line itself.
        if (mapped_ && lineStart - released_ >= releaseStep)
            releaseConsumed(lineStart);
    }
    // Mapped bytes are given back in steps of this many once read: small beside the trace
    // built from them, since the fold runs beside the reader and what is still mapped at the
    // end adds to the largest memory of the run.
    static constexpr size_t releaseStep = 1 << 20;

    int fd_ = -1;
    // The whole file when it could be mapped; buffer_ stays unused then.
    const char* mapped_ = nullptr;
    size_t mappedSize_ = 0;
    size_t released_ = 0; // the mapped bytes before this are given back
    // Gives the mapped pages before offset back.
    void releaseConsumed(size_t offset);
    std::vector<char> buffer_;
    size_t start_ = 0; // first byte not yet handed out
    size_t size_ = 0;  // bytes held in the buffer
    bool eof_ = false;
    uint64_t consumed_ = 0;
    // In a mapping, the line feeds are found a block at a time: the bytes before scanned_ were
    // looked at, and lineFeeds_ has a bit for each line feed from lineFeedBase_ on that is not
    // handed out yet.
    size_t scanned_ = 0;
    size_t lineFeedBase_ = 0;
    uint64_t lineFeeds_ = 0;
};
