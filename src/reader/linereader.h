// Reads a text file line by line.
//
// The file is read in large blocks into one buffer, and its lines are handed out as views into
// it. Traces are not mapped into memory: a mapped file that shrinks while it is read (another
// program truncating or rewriting it) kills the reader on its next page, where a read only
// comes short. A regular file that changes while it is read (shrinks, grows, is written to or
// replaced under its name) ends the reading with Changed, so that the caller does not take a
// mixture of two files for a trace; anything else (a pipe, a device) is read to its end. There
// is no length limit: a long line is kept whole. The line feed ends a line; a carriage return
// right before it belongs to the line end. A last line without a line feed is a line too.
//
// A compressed file is decoded as it is read, a block at a time: the lines are those of the
// decoded text, and a file that is corrupt or ends inside its compressed stream ends the
// reading with Corrupt and the library's reason. Its form comes from its name, or, for the
// standard input and names that tell nothing, from its first bytes.
#pragma once

#include "compression.h"
#include "streamdecoder.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // How the form of the bytes is found: by the suffix of the name (a name without one of
    // .gz, .zst or .xz is plain text), or by the signature the data begins with.
    enum class Coding { ByName, BySignature };

    // Opens the file for reading; false when it cannot be opened or is a directory, with the
    // reason in errorString().
    bool open(const QString& path, Coding coding = Coding::ByName);
    // Reads the standard input, which stays open after close().
    bool openStandardInput(Coding coding = Coding::BySignature);
    void close();

    // The next line, without its line end; false at the end of the file, and when reading
    // stopped before it (failure()). The view stays valid until the next call.
    bool next(const char*& begin, const char*& end) {
        // A trace line is a few bytes long: one scan finds the line feeds of many lines, and
        // each line then costs a bit scan, here, without a call.
        if (!lineFeeds_)
            return nextScanned(begin, end);
        const size_t at = lineFeedBase_ + static_cast<size_t>(__builtin_ctzll(lineFeeds_));
        lineFeeds_ &= lineFeeds_ - 1;
        handOut(at, at + 1, begin, end);
        return true;
    }

    // Bytes handed out so far, line ends included.
    uint64_t bytesRead() const { return consumed_; }
    // The size of a regular file when it was opened; 0 for anything else.
    uint64_t size() const { return regular_ ? static_cast<uint64_t>(opened_.size) : 0; }
    // Whether the file is decoded; its lines then come from more bytes than it holds.
    bool decoding() const { return decoder_ != nullptr; }
    // Bytes taken from the file so far, the compressed ones for a decoded file.
    uint64_t fileBytesRead() const { return decoder_ ? decoder_->bytesTaken() : readTotal_; }

    enum class Failure {
        None,
        // The system reported an error (errorString()).
        ReadError,
        // The file is not the one that was opened any more.
        Changed,
        // The compressed data is corrupt or ends inside a stream (errorString()).
        Corrupt,
    };
    // Why next() answered false before the end of the file; None at the end.
    Failure failure() const { return failure_; }
    // The system's reason for the last failure to open or read, in its own words.
    QString errorString() const;

private:
    // What tells a regular file from the same file changed.
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedSeconds = 0;
        int64_t modifiedNanoseconds = 0;
        bool operator==(const Identity& other) const;
    };
    static Identity identity(const struct stat& status);

    // Takes the opened descriptor, and the first bytes when the form is told by them.
    bool start(int fd, bool ownsDescriptor, bool named, Coding coding);
    bool fill();
    bool fillDecoded();
    // Reads from the file: the byte count, 0 at its end, -1 when reading failed or the file
    // changed (failure_). A decoded file is read on the decoder's thread, which alone touches
    // the reading state until it has ended.
    long readSome(char* into, size_t room);
    // At the end of a regular file: whether the file under the name is still the one opened.
    void checkUnchanged();
    // Hands out [start_, at) as a line and goes on at next: past the line feed at at, or at
    // the end of the data for a last line without one.
    void handOut(size_t at, size_t next, const char*& begin, const char*& end) {
        begin = buffer_.data() + start_;
        end = buffer_.data() + at;
        // Only a line feed has a carriage return before it as part of the line end.
        if (next != at && end != begin && end[-1] == '\r')
            --end;
        consumed_ += next - start_;
        start_ = next;
    }
    // next() once the line feeds found so far are handed out: scans further, reading more.
    bool nextScanned(const char*& begin, const char*& end);

    int fd_ = -1;
    bool ownsDescriptor_ = true;
    // The standard input has no name to check a regular file's identity against.
    bool named_ = true;
    QString path_;
    bool regular_ = false;
    Identity opened_;
    uint64_t readTotal_ = 0; // bytes the file gave so far
    Failure failure_ = Failure::None;
    int errorNumber_ = 0;
    QString decodeError_;

    std::unique_ptr<StreamDecoder> decoder_;

    std::vector<char> buffer_;
    size_t start_ = 0; // first byte not yet handed out
    size_t size_ = 0;  // bytes held in the buffer
    bool eof_ = false;
    uint64_t consumed_ = 0;
    // The line feeds are found a block at a time: the bytes before scanned_ were looked at,
    // and lineFeeds_ has a bit for each line feed from lineFeedBase_ on not handed out yet.
    size_t scanned_ = 0;
    size_t lineFeedBase_ = 0;
    uint64_t lineFeeds_ = 0;
};
