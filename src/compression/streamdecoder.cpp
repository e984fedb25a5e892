/*
 * Decodes a compressed stream into blocks that circulate: run() takes one from free_, has
 * produce() fill it and queues it in full_, and read() copies it out and gives it back. One mutex
 * and one condition variable serve both directions. The decoder, the raw buffer and the error
 * fields are used by the producing side without the lock, so read() joins the thread before it
 * reports the end. Without a thread, read() calls produce() itself.
 */
#include "streamdecoder.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

constexpr size_t decodedBlockSize = size_t(1) << 17;
constexpr size_t rawBlockSize = size_t(1) << 17;
// Enough for the decoder to stay ahead of a reader that takes a block while the next is made.
constexpr int blockCount = 8;

} // namespace

StreamDecoder::StreamDecoder(std::unique_ptr<Decompressor> decoder, Source source,
                             std::vector<char> first, bool firstIsAll)
    : decoder_(std::move(decoder)), source_(std::move(source)), raw_(std::move(first)) {
    rawSize_ = raw_.size();
    rawEnd_ = firstIsAll;
    taken_ = rawSize_;
    // From here raw_.size() is the room for input and rawSize_ the bytes that are valid, so the
    // count had to be taken first.
    raw_.resize(std::max(raw_.size(), rawBlockSize));
    for (int i = 0; i < blockCount; ++i) {
        auto block = std::make_unique<Block>();
        block->data.resize(decodedBlockSize);
        free_.push_back(std::move(block));
    }
    try {
        // Started last, because run() uses the blocks and the raw buffer at once.
        thread_ = std::thread([this] { run(); });
        threaded_ = true;
    } catch (const std::system_error&) {
        // No threads to be had: read() decodes on the reader's thread.
    }
}

StreamDecoder::~StreamDecoder() {
    finish();
}

// A thread inside produce() sees stopping_ when it next asks for a free block, so the join may
// last as long as a source call. Clearing threaded_ lets the destructor follow read()'s own call
// without a second join.
void StreamDecoder::finish() {
    if (!threaded_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    threaded_ = false;
}

// False can come with block.size above 0: what was decoded before the end or the failure still
// goes to the reader.
bool StreamDecoder::produce(Block& block) {
    block.size = 0;
    while (block.size < block.data.size()) {
        // At the end of the source the decoder is still called, with no input and last set, so
        // that it can flush or report truncation.
        if (rawStart_ == rawSize_ && !rawEnd_) {
            const long n = source_(raw_.data(), raw_.size());
            if (n < 0) {
                sourceFailed_ = true;
                return false;
            }
            rawStart_ = 0;
            rawSize_ = static_cast<size_t>(n);
            rawEnd_ = n == 0;
            taken_.fetch_add(rawSize_, std::memory_order_relaxed);
        }
        const char* in = raw_.data() + rawStart_;
        char* out = block.data.data() + block.size;
        if (!decoder_->decode(in, raw_.data() + rawSize_, out,
                              block.data.data() + block.data.size(), rawEnd_)) {
            corrupt_ = true;
            error_ = decoder_->errorString();
            return false;
        }
        const size_t usedInput = static_cast<size_t>(in - (raw_.data() + rawStart_));
        const size_t produced = static_cast<size_t>(out - (block.data.data() + block.size));
        rawStart_ += usedInput;
        block.size += produced;
        // The decoder may hold more output, so the end of the input counts as the end of the
        // stream only after a call that produced nothing.
        if (produced > 0)
            continue;
        if (rawEnd_)
            return false;
        // A decoder that took none of the bytes waiting wants more of them at once.
        if (usedInput == 0 && rawStart_ < rawSize_) {
            // With 131072 bytes held and the last 3 refused, those 3 move to the front and new
            // input goes behind them. If the refused bytes fill the buffer, it doubles: a source
            // offered no room could give 0, which would pass for the end.
            std::memmove(raw_.data(), raw_.data() + rawStart_, rawSize_ - rawStart_);
            rawSize_ -= rawStart_;
            rawStart_ = 0;
            if (rawSize_ == raw_.size())
                raw_.resize(raw_.size() * 2);
            const long n = source_(raw_.data() + rawSize_, raw_.size() - rawSize_);
            if (n < 0) {
                sourceFailed_ = true;
                return false;
            }
            rawSize_ += static_cast<size_t>(n);
            rawEnd_ = n == 0;
            taken_.fetch_add(static_cast<size_t>(n), std::memory_order_relaxed);
        }
    }
    return true;
}

void StreamDecoder::run() {
    for (;;) {
        std::unique_ptr<Block> block;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
            if (stopping_)
                return;
            block = std::move(free_.back());
            free_.pop_back();
        }
        const bool more = produce(*block);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The last block and ended_ are set under one lock, and read() looks at full_ first,
            // so the end does not hide that block.
            full_.push_back(std::move(block));
            ended_ = !more;
        }
        changed_.notify_all();
        if (!more)
            return;
    }
}

// Gives at most the rest of one block, so a short count is not the end. room must be above 0, or
// the 0 returned would look like it.
size_t StreamDecoder::read(char* into, size_t room) {
    for (;;) {
        if (current_ && currentAt_ < current_->size) {
            const size_t n = std::min(room, current_->size - currentAt_);
            std::memcpy(into, current_->data.data() + currentAt_, n);
            currentAt_ += n;
            return n;
        }
        if (!threaded_) {
            if (inlineEnded_)
                return 0;
            if (!current_) {
                current_ = std::move(free_.back());
                free_.pop_back();
            }
            inlineEnded_ = !produce(*current_);
            currentAt_ = 0;
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Given back before the wait, since the producer may be out of free blocks. The move
        // leaves current_ null.
        if (current_)
            free_.push_back(std::move(current_));
        changed_.notify_all();
        changed_.wait(lock, [this] { return !full_.empty() || ended_; });
        if (full_.empty()) {
            lock.unlock();
            // The producer has returned: what it wrote is ours to read.
            finish();
            return 0;
        }
        current_ = std::move(full_.front());
        full_.pop_front();
        currentAt_ = 0;
    }
}
