// The compressed forms: every coder round trips, across block boundaries and for streams
// written one after the other, and refuses corrupt and truncated data instead of handing out
// what came before the damage as if it were all.
#include "compression.h"
#include "streamdecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const Compression forms[] = {Compression::Gzip, Compression::Zstd, Compression::Xz};

const char* nameOf(Compression form) {
    switch (form) {
    case Compression::Gzip:
        return "gzip";
    case Compression::Zstd:
        return "zstd";
    case Compression::Xz:
        return "xz";
    case Compression::None:
        break;
    }
    return "none";
}

// Lines that compress well, and a stretch of bytes that do not, so that the encoded data spans
// many of the blocks below.
std::string sampleText() {
    std::string text;
    for (int i = 0; i < 40000; ++i)
        text += "ME " + std::to_string(i % 37) + " " + std::to_string(i * 7919 % 1000) + "\n";
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>(state >> 24);
    }
    return text;
}

std::string encode(Compression form, const std::string& text, size_t piece = 7777) {
    std::string encoded;
    auto coder = makeCompressor(form, [&](const char* data, size_t size) {
        encoded.append(data, size);
        return true;
    });
    for (size_t at = 0; at < text.size(); at += piece)
        EXPECT_TRUE(coder->write(text.data() + at, std::min(piece, text.size() - at)));
    EXPECT_TRUE(coder->finish());
    return encoded;
}

struct Decoded {
    bool ok = true;
    std::string text;
    QString reason;
};

// Gives the decoder the data inPiece bytes at a time and room for outPiece bytes at a time,
// as a reader does, until the data ended and the decoder produced nothing more.
Decoded decode(Compression form, const std::string& data, size_t inPiece, size_t outPiece) {
    Decoded result;
    auto decoder = makeDecompressor(form);
    std::vector<char> room(outPiece);
    size_t at = 0;
    for (int guard = 0; guard < 10000000; ++guard) {
        const size_t available = std::min(inPiece, data.size() - at);
        const bool last = at + available == data.size();
        const char* in = data.data() + at;
        char* out = room.data();
        if (!decoder->decode(in, data.data() + at + available, out, room.data() + room.size(),
                             last)) {
            result.ok = false;
            result.reason = decoder->errorString();
            return result;
        }
        const size_t used = static_cast<size_t>(in - (data.data() + at));
        const size_t produced = static_cast<size_t>(out - room.data());
        at += used;
        result.text.append(room.data(), produced);
        if (last && at == data.size() && produced == 0)
            return result;
    }
    ADD_FAILURE() << "the decoder never finished";
    return result;
}

TEST(Compression, FormsByNameAndBySignature) {
    EXPECT_EQ(compressionOfName("trace.tdf.gz"), Compression::Gzip);
    EXPECT_EQ(compressionOfName("TRACE.TDF.ZST"), Compression::Zstd);
    EXPECT_EQ(compressionOfName("a/b.tsf.xz"), Compression::Xz);
    EXPECT_EQ(compressionOfName("trace.tdf"), Compression::None);
    EXPECT_EQ(compressionOfName("trace.gzip"), Compression::None);
    EXPECT_EQ(withoutCompressionSuffix("trace.tdf.Zst"), QString("trace.tdf"));
    EXPECT_EQ(withoutCompressionSuffix("trace.tdf"), QString("trace.tdf"));
    for (Compression form : forms) {
        const std::string encoded = encode(form, "ME 1 2\n");
        EXPECT_EQ(compressionOfData(encoded.data(), encoded.size()), form) << nameOf(form);
        // A stream too short for the signature is not taken for the form.
        EXPECT_EQ(compressionOfData(encoded.data(), 1), Compression::None) << nameOf(form);
    }
    EXPECT_EQ(compressionOfData("ME 1 2\n", 7), Compression::None);
}

TEST(Compression, EveryFormRoundTripsInAnyPieces) {
    const std::string text = sampleText();
    const struct {
        size_t inPiece, outPiece;
    } pieces[] = {{1 << 20, 1 << 20}, {1, 4096}, {4096, 1}, {333, 77777}};
    for (Compression form : forms) {
        const std::string encoded = encode(form, text);
        EXPECT_LT(encoded.size(), text.size()) << nameOf(form);
        for (const auto& piece : pieces) {
            // One byte of room at a time over the whole text takes long: a part shows it.
            const std::string& data =
                piece.outPiece == 1 ? encode(form, text.substr(0, 5000)) : encoded;
            const Decoded decoded = decode(form, data, piece.inPiece, piece.outPiece);
            ASSERT_TRUE(decoded.ok) << nameOf(form) << ": " << decoded.reason.toStdString();
            EXPECT_EQ(decoded.text, piece.outPiece == 1 ? text.substr(0, 5000) : text)
                << nameOf(form) << " in pieces of " << piece.inPiece << "/" << piece.outPiece;
        }
    }
}

TEST(Compression, StreamsOneAfterTheOtherAreOneText) {
    for (Compression form : forms) {
        const std::string data = encode(form, "ME 1 2\n") + encode(form, "MR 1\n");
        const Decoded decoded = decode(form, data, 3, 1000);
        ASSERT_TRUE(decoded.ok) << nameOf(form) << ": " << decoded.reason.toStdString();
        EXPECT_EQ(decoded.text, "ME 1 2\nMR 1\n") << nameOf(form);
    }
}

TEST(Compression, TruncatedDataIsAnError) {
    const std::string text = sampleText();
    for (Compression form : forms) {
        const std::string encoded = encode(form, text);
        // Cut anywhere, even right after the signature or before the last byte.
        for (size_t length : {size_t(0), size_t(1), size_t(6), encoded.size() / 3,
                              encoded.size() - 4, encoded.size() - 1}) {
            const Decoded decoded = decode(form, encoded.substr(0, length), 4096, 65536);
            EXPECT_FALSE(decoded.ok) << nameOf(form) << " cut at " << length;
            EXPECT_FALSE(decoded.reason.isEmpty()) << nameOf(form);
        }
    }
}

TEST(Compression, CorruptDataIsAnErrorWithTheLibrarysReason) {
    const std::string text = sampleText();
    for (Compression form : forms) {
        std::string encoded = encode(form, text);
        for (size_t at : {encoded.size() / 2, encoded.size() - 2}) {
            std::string damaged = encoded;
            damaged[at] = static_cast<char>(damaged[at] ^ 0x55);
            const Decoded decoded = decode(form, damaged, 4096, 65536);
            EXPECT_FALSE(decoded.ok) << nameOf(form) << " damaged at " << at;
            EXPECT_FALSE(decoded.reason.isEmpty()) << nameOf(form);
        }
        // Bytes of another kind after a complete stream.
        const Decoded trailing = decode(form, encoded + "ME 1 2\n", 4096, 65536);
        EXPECT_FALSE(trailing.ok) << nameOf(form) << " with trailing text";
    }
}

TEST(Compression, AFailingSinkStopsTheEncoder) {
    for (Compression form : forms) {
        auto coder = makeCompressor(form, [](const char*, size_t) { return false; });
        const std::string text = sampleText();
        const bool written = coder->write(text.data(), text.size());
        EXPECT_FALSE(written && coder->finish()) << nameOf(form);
    }
}

// The decoder ahead of its reader hands out the same text in any reads, and tells a source
// that failed from data that is corrupt.
std::string readAll(StreamDecoder& decoder, size_t piece) {
    std::string text;
    std::vector<char> room(piece);
    while (const size_t n = decoder.read(room.data(), room.size()))
        text.append(room.data(), n);
    return text;
}

StreamDecoder::Source sourceOf(const std::string& data, size_t& at, size_t failAt = SIZE_MAX) {
    return [&data, &at, failAt](char* into, size_t room) -> long {
        if (at >= failAt)
            return -1;
        const size_t n = std::min({room, data.size() - at, size_t(10000)});
        std::copy(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n),
                  into);
        at += n;
        return static_cast<long>(n);
    };
}

TEST(StreamDecoder, HandsOutTheWholeTextAndCountsTheBytesTaken) {
    const std::string text = sampleText();
    for (Compression form : forms) {
        const std::string encoded = encode(form, text);
        size_t at = 6;
        StreamDecoder decoder(makeDecompressor(form), sourceOf(encoded, at),
                              std::vector<char>(encoded.begin(), encoded.begin() + 6), false);
        EXPECT_EQ(readAll(decoder, 100000), text) << nameOf(form);
        EXPECT_FALSE(decoder.corrupt());
        EXPECT_FALSE(decoder.sourceFailed());
        EXPECT_EQ(decoder.bytesTaken(), encoded.size()) << nameOf(form);
    }
}

TEST(StreamDecoder, ASourceThatFailsIsNotCorruptData) {
    const std::string encoded = encode(Compression::Zstd, sampleText());
    size_t at = 0;
    StreamDecoder failing(makeDecompressor(Compression::Zstd),
                          sourceOf(encoded, at, encoded.size() / 2), {}, false);
    readAll(failing, 4096);
    EXPECT_TRUE(failing.sourceFailed());
    EXPECT_FALSE(failing.corrupt());

    at = 0;
    const std::string truncated = encoded.substr(0, encoded.size() / 2);
    StreamDecoder cut(makeDecompressor(Compression::Zstd), sourceOf(truncated, at), {}, false);
    const std::string text = readAll(cut, 4096);
    EXPECT_TRUE(cut.corrupt());
    EXPECT_FALSE(cut.errorString().isEmpty());
    EXPECT_LT(text.size(), sampleText().size());
}

} // namespace
