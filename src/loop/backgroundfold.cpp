/*
 * Moves a growing list of trace objects from the reader's thread to a worker that feeds them to a
 * loop detection. The reader publishes chunk pointers and a count under the mutex; the worker
 * copies both and feeds without the lock, so announcing rarely has to wait for folding. Requests
 * to stop or drop are flags that the worker checks between batches. Once the worker runs, the
 * detection belongs to it alone until finish or the destructor has joined it.
 */
#include "backgroundfold.h"

#include "console.h"
#include "progress.h"
#include "tdfobject.h"

#include <algorithm>
#include <chrono>

namespace {
// How many objects the worker feeds between two looks at the reader's requests.
constexpr std::size_t feedBatch = 4096;
} // namespace

BackgroundFold::BackgroundFold(int maxPatternLength, std::size_t expectedObjects)
    : maxPatternLength_(maxPatternLength), expectedObjects_(expectedObjects),
      detection_(std::make_unique<TDFLoopDetection>(maxPatternLength)) {
    detection_->reserve(expectedObjects_);
    // Started last, when the members work() uses are initialised and the reserve is over.
    worker_ = std::thread([this] { work(); });
}

BackgroundFold::~BackgroundFold() {
    stopWorker();
}

void BackgroundFold::stopWorker() {
    // After finish the thread is already joined, and joining it again would throw.
    if (!worker_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex although atomic: otherwise the worker could test its condition, miss
        // the change and the notification, and sleep on.
        stop_ = true;
    }
    announced_.notify_one();
    worker_.join();
}

void BackgroundFold::objectsComplete(const ChunkedList<TDFObject*>& objects) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A chunk announced while partly filled is not added again; only the count grows.
        for (std::size_t i = chunks_.size(); i < objects.chunkCount(); ++i)
            chunks_.push_back(objects.chunk(i));
        complete_ = objects.size();
    }
    announced_.notify_one();
}

void BackgroundFold::objectsReleasing() {
    std::unique_lock<std::mutex> lock(mutex_);
    chunks_.clear();
    complete_ = 0;
    drop_ = true;
    announced_.notify_one();
    // The caller may release the objects after this returns, so it waits until the fold pointing
    // to them is gone. done_ ends the wait when the worker has already left, for example after an
    // exception.
    dropped_.wait(lock, [this] { return !drop_ || done_; });
}

bool BackgroundFold::feed(std::vector<TDFObject* const*>& chunks, std::size_t& fed,
                          std::size_t available) {
    constexpr std::size_t chunkSize = ChunkedList<TDFObject*>::chunkSize;
    while (fed < available) {
        if (drop_ || stop_)
            return false;
        // With 10000 objects available from 0, the batches end at 4096, 8192 and 10000, and the
        // flags are read before each.
        const std::size_t end = std::min(available, fed + feedBatch);
        for (; fed < end; ++fed)
            detection_->add(chunks[fed / chunkSize][fed % chunkSize]);
        fed_.store(fed, std::memory_order_relaxed);
    }
    return true;
}

void BackgroundFold::work() {
    try {
        std::vector<TDFObject* const*> chunks;
        std::size_t fed = 0;
        for (;;) {
            std::size_t available;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                announced_.wait(lock,
                                [&] { return stop_ || drop_ || finished_ || complete_ > fed; });
                if (stop_)
                    break;
                if (drop_) {
                    // The objects are about to go: start over with the next trace.
                    detection_ = std::make_unique<TDFLoopDetection>(maxPatternLength_);
                    detection_->reserve(expectedObjects_);
                    chunks.clear();
                    fed = 0;
                    fed_.store(0, std::memory_order_relaxed);
                    drop_ = false;
                    dropped_.notify_one();
                    continue;
                }
                // Copies only the new pointers: with 2 held here and 5 announced, the last 3 are
                // added.
                chunks.insert(chunks.end(), chunks_.begin() + static_cast<long>(chunks.size()),
                              chunks_.end());
                available = complete_;
                // Finishing alone is not enough to leave: objects announced but not yet fed get
                // another round first.
                if (finished_ && fed == available)
                    break;
            }
            feed(chunks, fed, available);
        }
        if (!stop_) {
            detection_->closeOpenLoops();
            detection_->computeStatistics();
        }
    } catch (...) {
        // Kept for finish, which rethrows it on the caller's thread; escaping here it would end
        // the program.
        failure_ = std::current_exception();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    dropped_.notify_one();
}

TDFLoopDetection& BackgroundFold::finish(std::uint64_t objectCount, bool progress) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    announced_.notify_one();
    if (progress) {
        // The bar takes every count in turn, as a fold after the reading would give it.
        ProgressBar bar(consoleOut(), objectCount);
        std::uint64_t shown = 0;
        for (;;) {
            // Read before the count, so that once the worker is over the last pass still shows its
            // final count.
            const bool over = done_;
            const std::uint64_t fed = fed_.load(std::memory_order_relaxed);
            while (shown < fed)
                bar.update(++shown);
            if (over)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        consoleOut() << "\n";
    }
    worker_.join();
    // Read without the lock, since the join has ended the worker.
    if (failure_)
        std::rethrow_exception(failure_);
    return *detection_;
}
