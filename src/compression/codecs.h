// The coders of each form, behind makeDecompressor and makeCompressor; one file each.
#pragma once

#include "compression.h"

std::unique_ptr<Decompressor> makeGzipDecompressor();
std::unique_ptr<Decompressor> makeZstdDecompressor();
std::unique_ptr<Decompressor> makeXzDecompressor();
std::unique_ptr<Compressor> makeGzipCompressor(Compressor::Sink sink);
std::unique_ptr<Compressor> makeZstdCompressor(Compressor::Sink sink);
std::unique_ptr<Compressor> makeXzCompressor(Compressor::Sink sink);

// The reason given for data that ends inside a stream.
QString truncatedReason();

// The size of the block a compressor gathers before it hands it to its sink.
constexpr size_t encodedBlockSize = size_t(1) << 18;
