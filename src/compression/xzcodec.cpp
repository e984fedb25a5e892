// xz through liblzma. Streams written one after the other are decoded in turn; the decoder is
// told when the input ends, so that it can tell a complete stream from a truncated one.
// liblzma gives result codes, not texts: the reasons are ours.
#include "codecs.h"

#include <QCoreApplication>

#include <lzma.h>

#include <vector>

namespace {

QString lzmaReason(lzma_ret result) {
    switch (result) {
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR:
        return QCoreApplication::translate("Error", "not enough memory for the xz data");
    case LZMA_FORMAT_ERROR:
        return QCoreApplication::translate("Error", "not in the xz format");
    case LZMA_OPTIONS_ERROR:
        return QCoreApplication::translate("Error", "xz options not supported");
    case LZMA_DATA_ERROR:
        return QCoreApplication::translate("Error", "corrupt xz data");
    // decode() passes this code on only with last set, when a lack of progress means that the data
    // stops too early.
    case LZMA_BUF_ERROR:
        return truncatedReason();
    default:
        return QCoreApplication::translate("Error", "xz coding failed (code %1)", "%1 is a number")
            .arg(static_cast<int>(result));
    }
}

// One liblzma decoder serves the entire input. The library steps from one stream to the next
// itself, so ended_ is set once, after the last of them, and decode() then takes no further bytes.
class XzDecompressor : public Decompressor {
public:
    // UINT64_MAX lifts the memory limit. With LZMA_CONCATENATED the end is reported only once
    // LZMA_FINISH has said that no input follows. A failure here is kept for decode() to report.
    XzDecompressor() { initResult_ = lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED); }
    // LZMA_STREAM_INIT makes lzma_end() valid even if the initialisation failed, so no flag is
    // tested.
    ~XzDecompressor() override { lzma_end(&stream_); }

    bool decode(const char*& in, const char* inEnd, char*& out, char* outEnd, bool last) override {
        if (initResult_ != LZMA_OK) {
            error_ = lzmaReason(initResult_);
            return false;
        }
        stream_.next_in = reinterpret_cast<const uint8_t*>(in);
        stream_.avail_in = static_cast<size_t>(inEnd - in);
        stream_.next_out = reinterpret_cast<uint8_t*>(out);
        stream_.avail_out = static_cast<size_t>(outEnd - out);
        // Input is not a condition: the library may still hold output, and it needs a call with
        // LZMA_FINISH to confirm the end.
        while (!ended_ && stream_.avail_out > 0) {
            const size_t inBefore = stream_.avail_in;
            const size_t outBefore = stream_.avail_out;
            // After LZMA_FINISH, liblzma expects the same action and just the rest of the same
            // input until the end. So once last is true, later calls must keep it true and add no
            // bytes.
            const lzma_ret result = lzma_code(&stream_, last ? LZMA_FINISH : LZMA_RUN);
            if (result == LZMA_STREAM_END) {
                ended_ = true;
                break;
            }
            if (result == LZMA_BUF_ERROR && !last)
                break;
            if (result != LZMA_OK) {
                error_ = lzmaReason(result);
                return false;
            }
            // liblzma returns LZMA_OK for a first call without progress and LZMA_BUF_ERROR for the
            // next one, so the counts are compared to stop here already.
            if (stream_.avail_in == inBefore && stream_.avail_out == outBefore)
                break;
        }
        in = reinterpret_cast<const char*>(stream_.next_in);
        out = reinterpret_cast<char*>(stream_.next_out);
        // A full out is left alone, as the rest may follow in the next call. Empty input is
        // refused here too, since ended_ stays false.
        if (last && in == inEnd && out < outEnd && !ended_) {
            error_ = truncatedReason();
            return false;
        }
        return true;
    }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    lzma_ret initResult_ = LZMA_OK;
    bool ended_ = false;
};

class XzCompressor : public Compressor {
public:
    explicit XzCompressor(Sink sink) : Compressor(std::move(sink)), buffer_(encodedBlockSize) {
        // The CRC64 check lets a decoder notice damaged data.
        initResult_ = lzma_easy_encoder(&stream_, LZMA_PRESET_DEFAULT, LZMA_CHECK_CRC64);
    }
    ~XzCompressor() override { lzma_end(&stream_); }

    bool write(const char* data, size_t size) override {
        // avail_in is 64 bits wide in liblzma, so the data goes in whole, without being cut into
        // pieces.
        stream_.next_in = reinterpret_cast<const uint8_t*>(data);
        stream_.avail_in = size;
        while (stream_.avail_in > 0)
            if (!step(LZMA_RUN))
                return false;
        return true;
    }

    // Repeats LZMA_FINISH, with an empty buffer each time, until the stream end is reported. A
    // further call then succeeds without output, as ended_ stays true.
    bool finish() override {
        stream_.next_in = nullptr;
        stream_.avail_in = 0;
        while (!ended_)
            if (!step(LZMA_FINISH))
                return false;
        return true;
    }

private:
    bool step(lzma_action action) {
        if (initResult_ != LZMA_OK) {
            error_ = lzmaReason(initResult_);
            return false;
        }
        // With the entire buffer free on each step the encoder can move on, so any code but
        // LZMA_OK and the stream end counts as a failure.
        stream_.next_out = reinterpret_cast<uint8_t*>(buffer_.data());
        stream_.avail_out = buffer_.size();
        const lzma_ret result = lzma_code(&stream_, action);
        if (result == LZMA_STREAM_END)
            ended_ = true;
        else if (result != LZMA_OK) {
            error_ = lzmaReason(result);
            return false;
        }
        // With 262144 bytes of buffer and 262044 still free, 100 go to the sink. The next step
        // overwrites them, so the sink must not keep the pointer.
        const size_t produced = buffer_.size() - stream_.avail_out;
        return produced == 0 || sink_(buffer_.data(), produced);
    }

    lzma_stream stream_ = LZMA_STREAM_INIT;
    lzma_ret initResult_ = LZMA_OK;
    bool ended_ = false;
    std::vector<char> buffer_;
};

} // namespace

std::unique_ptr<Decompressor> makeXzDecompressor() {
    return std::make_unique<XzDecompressor>();
}

std::unique_ptr<Compressor> makeXzCompressor(Compressor::Sink sink) {
    return std::make_unique<XzCompressor>(std::move(sink));
}
