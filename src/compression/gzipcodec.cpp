// gzip through zlib. Members written one after the other (files appended with cat) are one
// stream: each is decoded in turn. The data must end where a member does.
#include "codecs.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

// zlib's own message, or the name of its result code when it gave none.
QString zlibReason(const z_stream& stream, int result) {
    return QString::fromUtf8(stream.msg ? stream.msg : zError(result));
}

// Keeps one inflate state across calls. memberOpen_ is true from the start of a member to its end,
// and started_ once any member was begun; together they tell a complete input from a truncated
// one.
class GzipDecompressor : public Decompressor {
public:
    GzipDecompressor() {
        // 16 over the window size: the gzip wrapper only, with its header and checksum.
        initialised_ = inflateInit2(&stream_, 15 + 16) == Z_OK;
    }
    ~GzipDecompressor() override {
        if (initialised_)
            inflateEnd(&stream_);
    }

    bool decode(const char*& in, const char* inEnd, char*& out, char* outEnd, bool last) override {
        if (!initialised_) {
            error_ = zlibReason(stream_, Z_MEM_ERROR);
            return false;
        }
        // Set anew on each call, as the buffers belong to the caller. Both lengths must fit zlib's
        // uInt.
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        stream_.avail_in = static_cast<uInt>(inEnd - in);
        stream_.next_out = reinterpret_cast<Bytef*>(out);
        stream_.avail_out = static_cast<uInt>(outEnd - out);
        // An open member is worth a call even with no input left, since zlib may hold decoded
        // bytes that had no room before. Between members a further byte is needed, so input that
        // stops at a member's end ends the loop.
        while (stream_.avail_out > 0 && (stream_.avail_in > 0 || memberOpen_)) {
            if (!memberOpen_) {
                // The first member uses the state as inflateInit2 left it; a later one needs the
                // reset, which keeps the window size and the gzip wrapper.
                if (started_)
                    inflateReset(&stream_);
                memberOpen_ = started_ = true;
            }
            const uInt inBefore = stream_.avail_in;
            const uInt outBefore = stream_.avail_out;
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                memberOpen_ = false;
                continue;
            }
            // No progress was possible, which is no error in itself: the caller may bring more
            // input or room. Truncation is judged after the loop.
            if (result == Z_BUF_ERROR)
                break;
            if (result != Z_OK) {
                error_ = zlibReason(stream_, result == Z_NEED_DICT ? Z_DATA_ERROR : result);
                return false;
            }
            if (stream_.avail_in == inBefore && stream_.avail_out == outBefore)
                break;
        }
        in = reinterpret_cast<const char*>(stream_.next_in);
        out = reinterpret_cast<char*>(stream_.next_out);
        // Room left in out shows that zlib held nothing back, so an open member is cut short.
        // Without that test, a block that just filled up would pass for a truncated file. Input of
        // no bytes fails too, as started_ is still false.
        if (last && in == inEnd && out < outEnd && (memberOpen_ || !started_)) {
            error_ = truncatedReason();
            return false;
        }
        return true;
    }

private:
    z_stream stream_{};
    bool initialised_ = false;
    bool started_ = false;
    bool memberOpen_ = false;
};

class GzipCompressor : public Compressor {
public:
    explicit GzipCompressor(Sink sink) : Compressor(std::move(sink)), buffer_(encodedBlockSize) {
        initialised_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                                    Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipCompressor() override {
        if (initialised_)
            deflateEnd(&stream_);
    }

    bool write(const char* data, size_t size) override {
        // zlib counts in 32 bits.
        while (size > 0) {
            // A write of 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
            const size_t piece = std::min<size_t>(size, size_t(1) << 30);
            stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
            stream_.avail_in = static_cast<uInt>(piece);
            // Input left over because the output buffer filled is taken by the next step, which
            // starts with an empty buffer.
            while (stream_.avail_in > 0)
                if (!step(Z_NO_FLUSH))
                    return false;
            data += piece;
            size -= piece;
        }
        return true;
    }

    // What deflate still holds may exceed one buffer, so Z_FINISH is repeated until the stream end
    // is reported. With nothing written, this still makes a valid empty member.
    bool finish() override {
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        while (!ended_)
            if (!step(Z_FINISH))
                return false;
        return true;
    }

private:
    bool step(int flush) {
        if (!initialised_) {
            error_ = zlibReason(stream_, Z_MEM_ERROR);
            return false;
        }
        stream_.next_out = reinterpret_cast<Bytef*>(buffer_.data());
        stream_.avail_out = static_cast<uInt>(buffer_.size());
        const int result = deflate(&stream_, flush);
        // Z_BUF_ERROR means no progress in this call, which zlib does not count as fatal.
        if (result == Z_STREAM_END)
            ended_ = true;
        else if (result != Z_OK && result != Z_BUF_ERROR) {
            error_ = zlibReason(stream_, result);
            return false;
        }
        // deflate gathers input, so a small write often produces nothing and the sink is not
        // called. The next step overwrites buffer_, so the sink must be done with the bytes when
        // it returns.
        const size_t produced = buffer_.size() - stream_.avail_out;
        return produced == 0 || sink_(buffer_.data(), produced);
    }

    z_stream stream_{};
    bool initialised_ = false;
    bool ended_ = false;
    std::vector<char> buffer_;
};

} // namespace

std::unique_ptr<Decompressor> makeGzipDecompressor() {
    return std::make_unique<GzipDecompressor>();
}

std::unique_ptr<Compressor> makeGzipCompressor(Compressor::Sink sink) {
    return std::make_unique<GzipCompressor>(std::move(sink));
}
