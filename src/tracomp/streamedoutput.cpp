#include "streamedoutput.h"

#include "foldedwriter.h"
#include "objects.h"
#include "rangewriter.h"
#include "reader.h"
#include "releasequeue.h"
#include "writer.h"

namespace {
// Items (or objects) written at once: enough that the threads writing ahead have ranges to
// take, few enough that what waits to be written stays small.
constexpr std::size_t batchSize = std::size_t(1) << 16;
} // namespace

StreamedOutput::StreamedOutput(TraceWriter* writer, ReleaseQueue& releases, bool compact,
                               unsigned threads)
    : writer_(writer), releases_(releases), compact_(compact), threads_(threads) {
    thread_ = std::thread([this] { run(); });
}

StreamedOutput::~StreamedOutput() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void StreamedOutput::takeSetup(const TraceReader& reader) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (setupTaken_)
            return;
        fallbackBlock_ = reader.blocks().empty() ? nullptr : reader.blocks().front();
        ownDefinitions_ = reader.blocksOfLastFile();
        setupTaken_ = true;
    }
    changed_.notify_all();
}

void StreamedOutput::itemsFinal(std::vector<LoopItem>& items) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.insert(incoming_.end(), items.begin(), items.end());
    }
    items.clear();
    changed_.notify_all();
}

void StreamedOutput::objectsConsumed(std::vector<TDFObject*>& objects) {
    releases_.release(objects);
    objects.clear();
}

void StreamedOutput::objectsFinal(std::vector<TDFObject*>& objects) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incomingObjects_.insert(incomingObjects_.end(), objects.begin(), objects.end());
    }
    objects.clear();
    changed_.notify_all();
}

void StreamedOutput::finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return done_; });
    }
    thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
}

void StreamedOutput::run() {
    for (;;) {
        bool end;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] {
                return stop_ || finished_ ||
                       (setupTaken_ &&
                        (incoming_.size() >= batchSize || incomingObjects_.size() >= batchSize));
            });
            if (stop_)
                return;
            end = finished_;
            pending_.insert(pending_.end(), incoming_.begin(), incoming_.end());
            incoming_.clear();
            pendingObjects_.insert(pendingObjects_.end(), incomingObjects_.begin(),
                                   incomingObjects_.end());
            incomingObjects_.clear();
        }
        try {
            writePending();
        } catch (...) {
            // What comes later is only released; the failure ends the run at finish.
            std::lock_guard<std::mutex> lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
        if (end) {
            if (pinned_)
                releases_.release(pinned_);
            pinned_ = nullptr;
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            changed_.notify_all();
            return;
        }
    }
}

void StreamedOutput::writePending() {
    TraceWriter* writer = failure_ ? nullptr : writer_;
    if (writer && !headWritten_) {
        writer->setFallbackBlock(fallbackBlock_);
        writer->setOwnDefinitions(ownDefinitions_);
        if (compact_)
            writer->writeTraceHead(pendingObjects_.empty() ? nullptr : pendingObjects_.front(),
                                   false);
        else
            writeFoldedHead(*writer, pending_.empty() ? nullptr : pending_.data());
        headWritten_ = true;
    }
    if (compact_) {
        const std::vector<TDFObject*>& objects = pendingObjects_;
        if (writer)
            writeInRanges(
                *writer, objects.size(),
                [&objects](TraceWriter& objectWriter, std::size_t i) {
                    objectWriter.writeObject(objects[i]);
                },
                false, 0, threads_);
    } else {
        if (writer)
            writeFoldedItems(*writer, pending_.data(), pending_.size(), false, threads_);
        addShape(shape_, foldedShape(pending_.data(), pending_.size()));
    }
    // The writer's lifeline is held before what held it so far goes.
    TDFInstance* current = writer ? writer->currentInstance() : nullptr;
    const bool repinned = current != pinned_;
    if (repinned && current)
        releases_.hold(current);
    if (compact_) {
        releases_.release(pendingObjects_);
        pendingObjects_.clear();
    } else {
        release(pending_);
    }
    if (repinned) {
        if (pinned_)
            releases_.release(pinned_);
        pinned_ = current;
    }
}

void StreamedOutput::release(std::vector<LoopItem>& items) {
    // What a failed attempt collected is collected again.
    released_.clear();
    walkFolded(items.data(), items.size(), [this](LoopItem item, bool) {
        if (!item.isLoop())
            released_.push_back(static_cast<TDFObject*>(item.payload()));
    });
    Loop::destroyItems(items.data(), items.size());
    items.clear();
    releases_.release(released_);
    released_.clear();
}

void CompactStream::objectsComplete(const ChunkedList<TDFObject*>& objects) {
    for (std::size_t i = taken_; i < objects.size(); ++i)
        batch_.push_back(objects[i]);
    taken_ = objects.size();
    output_.objectsFinal(batch_);
}
