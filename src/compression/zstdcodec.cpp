// zstd through libzstd's streaming interface. A frame ends where the decoder says it is
// complete and flushed; data that stops before that point is a truncated file.
#include "codecs.h"

#include <zstd.h>

#include <vector>

namespace {

// frameOpen_ follows the library's last result: not 0 while a frame is incomplete or output is
// held back. libzstd begins a following frame by itself, so nothing is reset between frames.
class ZstdDecompressor : public Decompressor {
public:
    ZstdDecompressor() : stream_(ZSTD_createDStream()) {}
    ~ZstdDecompressor() override { ZSTD_freeDStream(stream_); }

    bool decode(const char*& in, const char* inEnd, char*& out, char* outEnd, bool last) override {
        // The positions count from 0 within this call's buffers; in and out are moved on by them
        // after the loop.
        ZSTD_inBuffer input{in, static_cast<size_t>(inEnd - in), 0};
        ZSTD_outBuffer output{out, static_cast<size_t>(outEnd - out), 0};
        // An open frame is worth a call without input, as decoded bytes may be waiting for room.
        // Between frames the loop needs a further byte.
        while (output.pos < output.size && (input.pos < input.size || frameOpen_)) {
            const size_t inBefore = input.pos;
            const size_t outBefore = output.pos;
            started_ = started_ || input.size > 0;
            const size_t result = ZSTD_decompressStream(stream_, &output, &input);
            if (ZSTD_isError(result)) {
                error_ = QString::fromUtf8(ZSTD_getErrorName(result));
                return false;
            }
            // The result is a hint of the input size wanted next; only whether it is 0 matters
            // here.
            frameOpen_ = result != 0;
            if (input.pos == inBefore && output.pos == outBefore)
                break;
        }
        in += input.pos;
        out += output.pos;
        // frameOpen_ catches data cut inside a frame, and started_ catches empty input, where no
        // frame was opened. If out is full, the verdict waits for the next call.
        if (last && in == inEnd && out < outEnd && (frameOpen_ || !started_)) {
            error_ = truncatedReason();
            return false;
        }
        return true;
    }

private:
    ZSTD_DStream* stream_;
    bool started_ = false;
    bool frameOpen_ = false;
};

class ZstdCompressor : public Compressor {
public:
    explicit ZstdCompressor(Sink sink)
        : Compressor(std::move(sink)), stream_(ZSTD_createCStream()), buffer_(encodedBlockSize) {
        ZSTD_CCtx_setParameter(stream_, ZSTD_c_compressionLevel, ZSTD_CLEVEL_DEFAULT);
        // As the command-line tool does: without it, damage in a stored block goes unseen.
        ZSTD_CCtx_setParameter(stream_, ZSTD_c_checksumFlag, 1);
    }
    ~ZstdCompressor() override { ZSTD_freeCStream(stream_); }

    bool write(const char* data, size_t size) override {
        ZSTD_inBuffer input{data, size, 0};
        while (input.pos < input.size)
            if (!step(input, ZSTD_e_continue))
                return false;
        return true;
    }

    // With ZSTD_e_end the result is the least number of bytes still to flush, so 0 means that the
    // frame is complete. Call it once: a second call would add an empty frame.
    bool finish() override {
        ZSTD_inBuffer input{nullptr, 0, 0};
        for (;;) {
            size_t left = 0;
            if (!step(input, ZSTD_e_end, &left))
                return false;
            if (left == 0)
                return true;
        }
    }

private:
    // input is taken by reference so that its position carries over from step to step, while the
    // output buffer starts empty each time. write() goes by that position and finish() by left.
    bool step(ZSTD_inBuffer& input, ZSTD_EndDirective directive, size_t* left = nullptr) {
        ZSTD_outBuffer output{buffer_.data(), buffer_.size(), 0};
        const size_t result = ZSTD_compressStream2(stream_, &output, &input, directive);
        if (ZSTD_isError(result)) {
            error_ = QString::fromUtf8(ZSTD_getErrorName(result));
            return false;
        }
        if (left)
            *left = result;
        // The encoder may keep the input for later and give nothing, and the sink is then not
        // called.
        return output.pos == 0 || sink_(buffer_.data(), output.pos);
    }

    ZSTD_CStream* stream_;
    std::vector<char> buffer_;
};

} // namespace

std::unique_ptr<Decompressor> makeZstdDecompressor() {
    return std::make_unique<ZstdDecompressor>();
}

std::unique_ptr<Compressor> makeZstdCompressor(Compressor::Sink sink) {
    return std::make_unique<ZstdCompressor>(std::move(sink));
}
