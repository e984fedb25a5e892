// Compressed byte streams: which form a file is in, and the coders that turn one into the other.
//
// Traces are kept compressed and are far larger decoded than stored, so nothing here holds a
// whole stream: a coder takes the input a block at a time into a buffer the caller owns, and
// the caller decides where the bytes come from and go to (a file, a pipe, memory). A stream
// may be several streams of the same form one after the other, as the command-line tools
// write when files are appended; all of them are decoded.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

enum class Compression { None, Gzip, Zstd, Xz };

// The form a name's last suffix names (".gz", ".zst", ".xz", in any case); None for any other.
Compression compressionOfName(const QString& name);
// The name without that suffix.
QString withoutCompressionSuffix(const QString& name);
// The form whose signature the data begins with; None for any other data, and for data too
// short to tell (magicLength bytes always are enough).
Compression compressionOfData(const char* data, size_t size);
constexpr size_t magicLength = 6;

class Decompressor {
public:
    virtual ~Decompressor();
    // Decodes what it can of [in, inEnd) into [out, outEnd), moving both on. last: no input
    // follows inEnd. False when the data is corrupt, or with last when it ends inside a stream
    // (a truncated file); errorString() then says why.
    virtual bool decode(const char*& in, const char* inEnd, char*& out, char* outEnd,
                        bool last) = 0;
    QString errorString() const { return error_; }

protected:
    QString error_;
};

// The decoder of a form other than None.
std::unique_ptr<Decompressor> makeDecompressor(Compression compression);

class Compressor {
public:
    // Where the encoded bytes go; false when they could not be taken, which ends the coding.
    using Sink = std::function<bool(const char*, size_t)>;
    explicit Compressor(Sink sink) : sink_(std::move(sink)) {}
    virtual ~Compressor();
    // Encodes the bytes; false when the library or the sink failed.
    virtual bool write(const char* data, size_t size) = 0;
    // Ends the stream and hands on everything still held; false on failure.
    virtual bool finish() = 0;
    // The library's reason, when the library failed (empty when the sink did).
    QString errorString() const { return error_; }

protected:
    Sink sink_;
    QString error_;
};

// The encoder of a form other than None, at the level the command-line tools use by default.
std::unique_ptr<Compressor> makeCompressor(Compression compression, Compressor::Sink sink);
