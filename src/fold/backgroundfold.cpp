#include "backgroundfold.h"

#include "console.h"
#include "objectholds.h"
#include "objects.h"
#include "progress.h"

#include <algorithm>
#include <chrono>

namespace {
// Objects handed from one stage to the next at once.
constexpr std::size_t batch = 4096;
// Keys computed ahead of the fold, at most; a power of two.
constexpr std::size_t ringSize = std::size_t(1) << 16;
// Streaming, the reader waits while this many objects it announced wait for the fold: a reader
// faster than the fold would otherwise keep the trace in memory after all.
constexpr std::size_t streamedAhead = std::size_t(1) << 16;
constexpr std::size_t chunkSize = ChunkedList<TDFObject*>::chunkSize;

TDFObject* objectAt(const std::vector<TDFObject* const*>& chunks, std::size_t i) {
    return chunks[i / chunkSize][i % chunkSize];
}
} // namespace

BackgroundFold::BackgroundFold(int maxPatternLength, bool timed, FoldedItemsSink* sink)
    : maxPatternLength_(maxPatternLength), timed_(timed), sink_(sink), detection_(makeDetection()),
      keys_(ringSize) {
    hasher_ = std::thread([this] { guarded(&BackgroundFold::hash); });
    try {
        folder_ = std::thread([this] { guarded(&BackgroundFold::fold); });
    } catch (...) {
        stopWorkers();
        throw;
    }
}

BackgroundFold::~BackgroundFold() {
    stopWorkers();
}

void BackgroundFold::stopWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notifyAll();
    if (hasher_.joinable())
        hasher_.join();
    if (folder_.joinable())
        folder_.join();
}

void BackgroundFold::guarded(void (BackgroundFold::*work)()) {
    try {
        (this->*work)();
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        stop_ = true;
    }
    changed_.notifyAll();
}

void BackgroundFold::takeChunks(Chunks& chunks) const {
    chunks.insert(chunks.end(), chunks_.begin() + static_cast<long>(chunks.size()), chunks_.end());
}

void BackgroundFold::objectsComplete(const ChunkedList<TDFObject*>& objects, std::size_t count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = chunks_.size(); i < objects.chunkCount(); ++i)
            chunks_.push_back(objects.chunk(i));
        complete_ = count;
    }
    changed_.notifyAll();
    if (sink_) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || complete_ - fed_ <= streamedAhead; });
    }
}

std::unique_ptr<TraceFold> BackgroundFold::makeDetection() {
    auto detection = std::make_unique<TraceFold>(maxPatternLength_, timed_);
    // Held in memory, the trace's list owns what the fold drops: nothing to hand over.
    if (sink_ && ObjectHolds::streaming())
        detection->setConsumed(&consumed_);
    return detection;
}

std::size_t BackgroundFold::objectsTaken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fed_;
}

void BackgroundFold::handOver(bool all, std::size_t fed) {
    if (!sink_)
        return;
    if (all)
        detection_->takeRest(final_);
    else
        detection_->takeFinal(final_, TraceFold::finalWindow(maxPatternLength_));
    if (!final_.empty()) {
        sink_->itemsFinal(final_, fed - handedAt_);
        handedAt_ = fed;
    }
    if (!consumed_.empty())
        sink_->objectsConsumed(consumed_);
}

void BackgroundFold::objectsReleasing() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Nothing of this trace was announced: the workers hold none of its objects and the fold
    // is still empty, so there is nothing to start over. A trace of many new-trace statements
    // would otherwise wait for both workers at every one of them.
    if (complete_ == 0 && chunks_.empty())
        return;
    chunks_.clear();
    complete_ = 0;
    ++trace_;
    changed_.notifyAll();
    // Both workers must have let go of the objects before they are released.
    changed_.wait(lock,
                  [this] { return stop_ || (hasherTrace_ == trace_ && folderTrace_ == trace_); });
}

void BackgroundFold::hash() {
    ObjectKeys keyOf;
    Chunks chunks;
    unsigned trace = 0;
    std::size_t hashed = 0;
    for (;;) {
        std::size_t end;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] {
                // Room in the ring once the fold took up this trace too.
                const bool room = folderTrace_ == trace && hashed - fed_ < ringSize;
                return stop_ || trace_ != trace || (complete_ > hashed && room) ||
                       (finished_ && hashed == complete_);
            });
            if (stop_)
                return;
            if (trace_ != trace) {
                trace = trace_;
                chunks.clear();
                hashed = hashed_ = 0;
                hasherTrace_ = trace;
                changed_.notifyAll();
                continue;
            }
            if (finished_ && hashed == complete_) {
                hasherDone_ = true;
                changed_.notifyAll();
                return;
            }
            takeChunks(chunks);
            end = std::min({complete_, fed_ + ringSize, hashed + batch});
        }
        for (std::size_t i = hashed; i < end; ++i)
            keys_[i % ringSize] = keyOf(objectAt(chunks, i));
        hashed = end;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hashed_ = hashed;
        }
        changed_.notifyAll();
    }
}

void BackgroundFold::fold() {
    Chunks chunks;
    unsigned trace = 0;
    std::size_t fed = 0;
    for (;;) {
        std::size_t end;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] {
                const bool sameTrace = hasherTrace_ == trace;
                return stop_ || trace_ != trace || (sameTrace && hashed_ > fed) ||
                       (sameTrace && hasherDone_ && hashed_ == fed);
            });
            if (stop_)
                return;
            if (trace_ != trace) {
                // The objects are about to go: start over with the next trace.
                trace = trace_;
                detection_ = makeDetection();
                chunks.clear();
                fed = fed_ = handedAt_ = 0;
                progress_.store(0, std::memory_order_relaxed);
                folderTrace_ = trace;
                changed_.notifyAll();
                continue;
            }
            if (hasherDone_ && hashed_ == fed)
                break;
            takeChunks(chunks);
            end = hashed_;
        }
        for (std::size_t i = fed; i < end; ++i) {
            detection_->add(objectAt(chunks, i), keys_[i % ringSize]);
            if (i % batch == 0)
                progress_.store(i, std::memory_order_relaxed);
        }
        fed = end;
        handOver(false, fed);
        progress_.store(fed, std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            fed_ = fed;
        }
        changed_.notifyAll();
    }
    detection_->closeOpenLoops();
    detection_->computeStatistics();
    handOver(true, fed);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folderDone_ = true;
    }
    changed_.notifyAll();
}

TraceFold& BackgroundFold::finish(std::uint64_t objectCount, bool progress) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    changed_.notifyAll();
    if (progress) {
        // The bar takes every count in turn, as a fold after the reading would give it.
        ProgressBar bar(consoleOut(), objectCount);
        std::uint64_t shown = 0;
        for (;;) {
            bool over;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                over = folderDone_ || stop_;
            }
            const std::uint64_t fed = progress_.load(std::memory_order_relaxed);
            while (shown < fed)
                bar.update(++shown);
            if (over)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        consoleOut() << "\n";
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return folderDone_ || stop_; });
    }
    stopWorkers();
    if (failure_)
        std::rethrow_exception(failure_);
    return *detection_;
}
