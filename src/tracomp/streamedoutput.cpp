#include "streamedoutput.h"

#include "foldedwriter.h"
#include "objectholds.h"
#include "objects.h"
#include "rangewriter.h"
#include "reader.h"
#include "releasequeue.h"
#include "writer.h"

#include <algorithm>

namespace {
// Items (or objects) written at once, counted in the trace objects they stand for (Waiting):
// enough that the threads writing ahead have ranges to take, few enough that what waits to be
// written stays small.
constexpr std::size_t batchSize = std::size_t(1) << 16;
// What waits for the writer beyond this many batches makes the fold (or the reader) wait: a
// writer slower than them would otherwise keep the trace in memory after all.
constexpr std::size_t waitingBatches = 2;
} // namespace

StreamedOutput::StreamedOutput(TraceWriter* writer, ReleaseQueue& releases, bool compact,
                               unsigned threads)
    : writer_(writer), releases_(releases), compact_(compact), threads_(rangeThreads(threads)),
      helpers_(threads_) {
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

void StreamedOutput::itemsFinal(std::vector<LoopItem>& items, std::size_t objects) {
    handIn(incoming_, items, objects);
}

void StreamedOutput::objectsConsumed(std::vector<TDFObject*>& objects) {
    // Released on the writer's thread, which has time to spare, where the fold has none.
    handIn(incomingConsumed_, objects, objects.size());
}

void StreamedOutput::objectsFinal(std::vector<TDFObject*>& objects) {
    handIn(incomingObjects_, objects, objects.size());
}

template <typename T>
void StreamedOutput::handIn(Waiting<T>& incoming, std::vector<T>& from, std::size_t objects) {
    bool ready;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        constexpr std::size_t most = waitingBatches * batchSize;
        changed_.wait(lock, [this] {
            return stop_ || done_ ||
                   (incoming_.size() < most && incomingObjects_.size() < most &&
                    incomingConsumed_.size() < most);
        });
        incoming.entries.insert(incoming.entries.end(), from.begin(), from.end());
        incoming.objects += objects;
        // Only the writer waits for more, and only for a whole batch: woken at every hand-in,
        // it cost the fold a system call per batch of its own.
        ready = incoming.size() >= batchSize;
    }
    from.clear();
    if (ready)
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
        bool write;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto batchReady = [this] {
                return setupTaken_ &&
                       (incoming_.size() >= batchSize || incomingObjects_.size() >= batchSize);
            };
            changed_.wait(lock, [&] {
                return stop_ || finished_ || batchReady() || incomingConsumed_.size() >= batchSize;
            });
            if (stop_)
                return;
            end = finished_;
            write = end || batchReady();
            if (write) {
                incoming_.moveTo(pending_);
                incomingObjects_.moveTo(pendingObjects_);
            }
            incomingConsumed_.moveTo(consumed_);
        }
        // There is room again.
        changed_.notify_all();
        releaseAll(consumed_);
        consumed_.clear();
        if (!write)
            continue;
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
                false, 0, threads_, &helpers_);
    } else {
        if (writer)
            writeFoldedItems(*writer, pending_.data(), pending_.size(), false, threads_, &helpers_);
        addShape(shape_, foldedShape(pending_.data(), pending_.size()));
    }
    // The writer's lifeline is held before what held it so far goes.
    TDFInstance* current = writer ? writer->currentInstance() : nullptr;
    const bool repinned = current != pinned_;
    if (repinned && current)
        releases_.hold(current);
    if (compact_) {
        releaseAll(pendingObjects_);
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
    // Held in memory, the trace's list owns the objects (releaseAll).
    if (ObjectHolds::streaming())
        walkFolded(items.data(), items.size(), [this](LoopItem item, bool) {
            if (!item.isLoop())
                released_.push_back(static_cast<TDFObject*>(item.payload()));
        });
    Loop::destroyItems(items.data(), items.size());
    items.clear();
    releaseAll(released_);
    released_.clear();
}

void StreamedOutput::releaseAll(const std::vector<TDFObject*>& objects) {
    // Held in memory, the trace's list owns its objects.
    if (!ObjectHolds::streaming())
        return;
    // A share below this is released faster here than a helper is woken for it.
    constexpr std::size_t leastShare = 8192;
    const std::size_t count = objects.size();
    const std::size_t parts =
        std::clamp<std::size_t>(count / leastShare, 1, std::max<std::size_t>(threads_, 1));
    const std::size_t share = (count + parts - 1) / parts;
    // Share 0 is this thread's, with those no helper took.
    const auto helped = static_cast<std::size_t>(
        helpers_.start(static_cast<unsigned>(parts - 1), [&](unsigned helper) {
            const std::size_t from = (helper + 1) * share;
            ObjectHolds::releaseAway(objects.data() + from, std::min(share, count - from),
                                     releases_);
        }));
    const std::size_t unclaimed = std::min(count, (helped + 1) * share);
    // The helpers read this frame: they are waited for whatever happens here.
    std::exception_ptr failure;
    try {
        ObjectHolds::releaseAway(objects.data(), std::min(share, count), releases_);
        if (unclaimed < count)
            ObjectHolds::releaseAway(objects.data() + unclaimed, count - unclaimed, releases_);
    } catch (...) {
        failure = std::current_exception();
    }
    helpers_.wait();
    if (failure)
        std::rethrow_exception(failure);
}

void CompactStream::objectsComplete(const ChunkedList<TDFObject*>& objects, std::size_t count) {
    for (std::size_t i = taken_; i < count; ++i)
        batch_.push_back(objects[i]);
    taken_ = count;
    output_.objectsFinal(batch_);
}
