#include "readahead.h"

#include "linereader.h"
#include "prefetch.h"

namespace {
// Lines handed over at once: a handover costs a few lock operations, and a batch of this size
// stays in the processors' caches between the two threads.
constexpr std::size_t batchLines = 8192;
// Batches in flight, the reader's included. The reading, faster than the reader, waits for
// half of them once it has filled them all: woken for each batch, it cost the reader a system
// call per batch.
constexpr std::size_t batchCount = 8;
constexpr std::size_t resumeAt = batchCount / 2;
// Lines ahead of the one written, four cache lines.
constexpr std::size_t prefetchAhead = 16;
} // namespace

ReadAhead::ReadAhead(LineReader& lines) : lines_(lines) {
    for (std::size_t i = 0; i < batchCount; ++i) {
        free_.push_back(std::make_unique<LexedBatch>());
        free_.back()->lines.reserve(batchLines);
    }
    thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notifyAll();
    if (thread_.joinable())
        thread_.join();
}

void ReadAhead::run() {
    try {
        read();
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    changed_.notifyAll();
}

void ReadAhead::read() {
    const char* begin;
    const char* end;
    bool more = true;
    while (more) {
        std::unique_ptr<LexedBatch> batch;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (free_.empty())
                changed_.wait(lock, [this] { return stop_ || free_.size() >= resumeAt; });
            if (stop_)
                return;
            batch = std::move(free_.back());
            free_.pop_back();
        }
        batch->clear();
        while (batch->lines.size() < batchLines && (more = lines_.next(begin, end))) {
            // The reader read this batch last, from its own cache: the lines are asked for
            // ahead of writing them, or each write would wait for the reader's core to give
            // its line up.
            prefetchForWrite(batch->lines.data() + batch->lines.size() + prefetchAhead);
            LexedLine& line = batch->lines.emplace_back();
            lexLine(begin, end, line);
            if (line.form == LexedLine::Form::Text) {
                line.first = static_cast<std::uint32_t>(batch->spans.size());
                batch->spans.push_back({batch->text.size(), static_cast<std::size_t>(end - begin)});
                batch->text.insert(batch->text.end(), begin, end);
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            full_.push_back(std::move(batch));
        }
        changed_.notifyAll();
    }
}

const LexedBatch* ReadAhead::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_) {
        free_.push_back(std::move(current_));
        if (free_.size() == resumeAt)
            changed_.notifyAll();
    }
    changed_.wait(lock, [this] { return !full_.empty() || ended_; });
    if (full_.empty()) {
        lock.unlock();
        if (thread_.joinable())
            thread_.join();
        if (failure_)
            std::rethrow_exception(failure_);
        return nullptr;
    }
    current_ = std::move(full_.front());
    full_.pop_front();
    return current_.get();
}
