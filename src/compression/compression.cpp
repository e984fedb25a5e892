/*
 * Finds a compression form by name suffix or by leading bytes, each from a small table, and makes
 * the coder for a form. The two look-ups do not consult each other, so a name and its data may
 * disagree. The make functions give null for None, which the caller has to rule out before using
 * the coder.
 */
#include "compression.h"

#include "codecs.h"

#include <QCoreApplication>

#include <cstring>

namespace {

const struct {
    const char* suffix;
    Compression compression;
} suffixes[] = {
    {".gz", Compression::Gzip},
    {".zst", Compression::Zstd},
    {".xz", Compression::Xz},
};

// The sizes are stored because a signature may hold a zero byte, which would end a C string early.
// The last one is split into two literals, since the hex escape would otherwise swallow the 7.
const struct {
    const char* magic;
    size_t size;
    Compression compression;
} signatures[] = {
    {"\x1f\x8b", 2, Compression::Gzip},
    {"\x28\xb5\x2f\xfd", 4, Compression::Zstd},
    {"\xfd"
     "7zXZ\0",
     6, Compression::Xz},
};

} // namespace

Compression compressionOfName(const QString& name) {
    for (const auto& entry : suffixes)
        if (name.endsWith(QLatin1String(entry.suffix), Qt::CaseInsensitive))
            return entry.compression;
    return Compression::None;
}

// One suffix goes at most: "a.gz.xz" becomes "a.gz".
QString withoutCompressionSuffix(const QString& name) {
    for (const auto& entry : suffixes)
        if (name.endsWith(QLatin1String(entry.suffix), Qt::CaseInsensitive))
            return name.left(name.size() - static_cast<int>(std::strlen(entry.suffix)));
    return name;
}

// Testing the size first keeps memcmp inside the data: of 3 bytes, only the 2-byte signature is
// compared.
Compression compressionOfData(const char* data, size_t size) {
    for (const auto& entry : signatures)
        if (size >= entry.size && std::memcmp(data, entry.magic, entry.size) == 0)
            return entry.compression;
    return Compression::None;
}

Decompressor::~Decompressor() = default;
Compressor::~Compressor() = default;

QString truncatedReason() {
    return QCoreApplication::translate("Error", "unexpected end of compressed data");
}

std::unique_ptr<Decompressor> makeDecompressor(Compression compression) {
    switch (compression) {
    case Compression::Gzip:
        return makeGzipDecompressor();
    case Compression::Zstd:
        return makeZstdDecompressor();
    case Compression::Xz:
        return makeXzDecompressor();
    case Compression::None:
        break;
    }
    return nullptr;
}

std::unique_ptr<Compressor> makeCompressor(Compression compression, Compressor::Sink sink) {
    switch (compression) {
    case Compression::Gzip:
        return makeGzipCompressor(std::move(sink));
    case Compression::Zstd:
        return makeZstdCompressor(std::move(sink));
    case Compression::Xz:
        return makeXzCompressor(std::move(sink));
    case Compression::None:
        break;
    }
    return nullptr;
}
