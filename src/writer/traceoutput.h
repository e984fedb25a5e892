// The byte stream a trace is written to.
//
// Written traces reach tens of millions of lines, so statements are appended to one large
// buffer that goes to its destination in big blocks; nothing is flushed per line. A failed
// write is remembered, so that the run can report it instead of claiming success.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

class QFileDevice;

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
        size_t length = 1;
        for (uint64_t rest = value; rest >= 10; rest /= 10)
            ++length;
        char* p = buffer_.get() + used_ + length;
        do {
            *--p = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        used_ += length;
    }
    void writeSigned(int64_t value);
    // Hands the buffered bytes on; false once any write has failed.
    bool flush();
    // Bytes written so far, handed on or not.
    uint64_t size() const { return handedOn_ + used_; }
    bool failed() const { return failed_; }

protected:
    // Writes the bytes to the destination; false on failure.
    virtual bool writeOut(const char* data, size_t size) = 0;

private:
    static constexpr size_t maxDigits = 20;
    // Flushes first; a piece larger than the buffer is written out directly.
    void writeBeyond(const char* data, size_t size);

    const size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    uint64_t handedOn_ = 0;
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
// it: that is how a user writes a file in place.
class FileTraceOutput : public TraceOutput {
public:
    FileTraceOutput();
    // Without commit, a temporary file is removed and the target left as it was.
    ~FileTraceOutput() override;

    // False when the file cannot be opened for writing.
    bool open(const QString& path);
    // Writes out the buffer and puts the file in place; false when any write failed.
    bool commit();
    // Why opening, writing or committing failed, in the system's words.
    QString errorString() const { return error_; }
    // Whether the file is written under a temporary name and then put in place.
    bool replacing() const { return replacing_; }

protected:
    bool writeOut(const char* data, size_t size) override;

private:
    std::unique_ptr<QFileDevice> file_;
    bool replacing_ = false;
    QString error_;
};
