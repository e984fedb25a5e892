// The byte stream a trace is written to.
//
// Written traces reach tens of millions of lines, so statements are appended to one large
// buffer that goes to its destination in big blocks; nothing is flushed per line. A failed
// write is remembered, so that the run can report it instead of claiming success.
#pragma once

#include "compression.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class QFile;
class QFileDevice;

// The decimal form of value at out, which has room for 20 digits; returns the length.
inline size_t formatDecimal(uint64_t value, char* out) {
    // Most numbers of a trace are one digit: a model, a state, a thread's priority.
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return 1;
    }
    static constexpr char digitPairs[] = "00010203040506070809101112131415161718192021222324"
                                         "25262728293031323334353637383940414243444546474849"
                                         "50515253545556575859606162636465666768697071727374"
                                         "75767778798081828384858687888990919293949596979899";
    size_t length = 2;
    for (uint64_t bound = 100; length < 20 && value >= bound; bound *= 10)
        ++length;
    // Two digits at a time, from the end.
    char* p = out + length;
    for (; value >= 100; value /= 100) {
        p -= 2;
        std::memcpy(p, digitPairs + 2 * (value % 100), 2);
    }
    if (value >= 10)
        std::memcpy(p - 2, digitPairs + 2 * value, 2);
    else
        p[-1] = static_cast<char>('0' + value);
    return length;
}

class TraceOutput {
public:
    // capacity: the bytes gathered before they are handed on.
    explicit TraceOutput(size_t capacity = size_t(1) << 20);
    virtual ~TraceOutput();
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;

    // The common case, a few bytes into a buffer with room, is inline: a written trace is
    // tens of millions of such pieces.
    void write(const char* data, size_t size) {
        if (size > capacity_ - used_)
            return writeBeyond(data, size);
        std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
    }
    void put(char c) {
        if (used_ == capacity_)
            flush();
        buffer_[used_++] = c;
    }
    TraceOutput& operator<<(const char* text) {
        write(text, std::strlen(text));
        return *this;
    }
    TraceOutput& operator<<(const std::string& text);
    // Decimal forms.
    void writeUnsigned(uint64_t value) {
        if (capacity_ - used_ < maxDigits)
            flush();
        used_ += formatDecimal(value, buffer_.get() + used_);
    }
    void writeSigned(int64_t value);
    // Hands the buffered bytes on; false once any write has failed.
    bool flush();
    // Bytes written so far, handed on or not.
    uint64_t size() const { return handedOn_ + used_; }
    // Counts the line feeds of what is handed on from now on: a pass over every byte, which
    // only a run that reports them pays for.
    void countLines() { countingLines_ = true; }
    // Line feeds handed on so far (flush() first for all of them); 0 unless counted.
    uint64_t lines() const { return lines_; }
    bool failed() const { return failed_; }

protected:
    // Writes the bytes to the destination; false on failure.
    virtual bool writeOut(const char* data, size_t size) = 0;
    // Drops the buffered bytes and the counts, as at the start: for a destination that took
    // back what was handed on. A failure stays.
    void discard();
    void markFailed() { failed_ = true; }

private:
    static constexpr size_t maxDigits = 20;

    // Flushes first; a piece larger than the buffer is written out directly.
    void writeBeyond(const char* data, size_t size);
    // Writes out and counts what is handed on.
    bool handOn(const char* data, size_t size);

    const size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    uint64_t handedOn_ = 0;
    uint64_t lines_ = 0;
    bool countingLines_ = false;
    bool failed_ = false;
};

// Collects the bytes in memory: for tests, and for parts of a trace written ahead.
class StringTraceOutput : public TraceOutput {
public:
    explicit StringTraceOutput(size_t capacity = size_t(1) << 20) : TraceOutput(capacity) {}
    ~StringTraceOutput() override;
    // Everything written so far.
    const std::string& text();
    // Forgets everything written, keeping the memory for what comes next.
    void clear();

protected:
    bool writeOut(const char* data, size_t size) override;

private:
    std::string text_;
};

// Writes into a file. A regular file (or a new one) is written under a temporary name beside
// it and takes the place of the old one only once every byte was written, so a failed write
// never leaves a truncated trace where an earlier one stood; a directory that takes no new file
// cannot be written to at all (replacing() tells the caller why). Anything else that exists
// under the name (a device, a pipe), and any name under /dev or /proc, is written directly: it
// cannot be replaced, and no temporary file belongs beside it. A descriptor such as
// /dev/stdout that leads to a regular file is appended to, as the shell that opened it left
// it: that is how a user writes a file in place. A name ending in .gz, .zst or .xz is written
// in that compressed form, a block at a time, and replaced or written as any other.
//
// The standard output, and a name that leads to it, is held in an unnamed file of the
// temporary folder (TMPDIR, or /tmp) and copied out at commit: a reader behind a pipe then
// sees either the whole result or nothing, and the output can still start over.
class FileTraceOutput : public TraceOutput {
public:
    FileTraceOutput();
    // Without commit, a temporary file is removed and the target left as it was.
    ~FileTraceOutput() override;

    // False when the file cannot be opened for writing.
    bool open(const QString& path);
    // Writes to the standard output as it is, uncompressed.
    bool openStandardOutput();
    // Forgets every byte written so far and goes on as if just opened: commit puts in place
    // only what is written from now on, as a stream of its own when compressed. False, with
    // errorString(), when it cannot: bytes already went out (canRestart()), a write failed
    // before, or the file could not be emptied; the output has then failed.
    bool restart();
    // Whether restart() can take back everything written so far: always for a file written
    // under a temporary name and for the standard output; for a device or a pipe written
    // directly, only while none of its bytes went out.
    bool canRestart() const;
    // Writes out the buffer and puts the file in place; false when any write failed.
    bool commit();
    // Why opening, writing or committing failed, in the system's words.
    QString errorString() const { return error_; }
    // Whether the file is written under a temporary name and then put in place.
    bool replacing() const { return replacing_; }
    // Whether the bytes are held until commit, then copied to the standard output.
    bool spooled() const { return destination_ != nullptr; }

protected:
    bool writeOut(const char* data, size_t size) override;

private:
    // Holds what goes to the destination, already open, in an unnamed file.
    bool spoolFor(std::unique_ptr<QFile> destination);
    // The bytes as they go into the file, encoded or not.
    bool writeFile(const char* data, size_t size);
    void startCompressor();
    bool commitSpool(bool written);

    // Where the bytes are written: the file, its temporary one, or the spool.
    std::unique_ptr<QFileDevice> file_;
    // Where the spool goes at commit.
    std::unique_ptr<QFile> destination_;
    Compression compression_ = Compression::None;
    std::unique_ptr<Compressor> compressor_;
    // Bytes in file_ since it was opened or restarted.
    uint64_t inFile_ = 0;
    // The bytes of a replacing file up to here are on their way to the disk (writeFile).
    uint64_t writtenBack_ = 0;
    bool replacing_ = false;
    QString error_;
};
