// A compressed stream decoded ahead of its reader, on a thread of its own.
//
// Reading a decoded trace costs the decoding and the parsing of its lines; done one after the
// other on one thread, the two add up, where a decoding program in a pipe in front of the
// reader runs beside it. So the decoder runs on its own thread a few blocks ahead, and the
// reader copies the decoded text out of full blocks. Where no thread can be had, the reader's
// own thread decodes each block when it is asked for. Only a few blocks are ever held: a
// stream of any length takes the same memory.
#pragma once

#include "compression.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class StreamDecoder {
public:
    // Gives the next bytes of the compressed data: their count, 0 at its end, -1 when it
    // could not be read. Called on the decoder's thread only, until finish().
    using Source = std::function<long(char* into, size_t room)>;

    // first: bytes already taken from the source, decoded before any it gives.
    StreamDecoder(std::unique_ptr<Decompressor> decoder, Source source, std::vector<char> first,
                  bool firstIsAll);
    // Stops the thread if it still runs.
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Copies the next decoded bytes into [into, into + room): their count, 0 once the stream
    // ended, the source failed or the data proved corrupt. After 0 the thread has ended, and
    // whatever the source wrote may be read.
    size_t read(char* into, size_t room);

    // Why read() gave 0 early.
    bool sourceFailed() const { return sourceFailed_; }
    bool corrupt() const { return corrupt_; }
    QString errorString() const { return error_; }
    // Compressed bytes taken so far, the first ones included; any thread may ask.
    uint64_t bytesTaken() const { return taken_.load(std::memory_order_relaxed); }

private:
    struct Block {
        std::vector<char> data;
        size_t size = 0;
    };
    // Decodes into the block until it is full or the stream ended; false once it ended.
    bool produce(Block& block);
    void run();
    void finish();

    std::unique_ptr<Decompressor> decoder_;
    Source source_;
    std::vector<char> raw_;
    size_t rawStart_ = 0;
    size_t rawSize_ = 0;
    bool rawEnd_ = false;
    std::atomic<uint64_t> taken_{0};
    // Set by the producing side, read once read() gave 0.
    bool sourceFailed_ = false;
    bool corrupt_ = false;
    QString error_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Block>> full_;
    std::vector<std::unique_ptr<Block>> free_;
    bool ended_ = false;    // the producer put its last block in full_
    bool stopping_ = false; // the reader wants no more
    std::thread thread_;
    bool threaded_ = false;

    // The block being read, and how far.
    std::unique_ptr<Block> current_;
    size_t currentAt_ = 0;
    bool inlineEnded_ = false;
};
