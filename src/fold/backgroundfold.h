// Loop detection on threads of their own, following the reader.
//
// Reading and folding each take about half of a run, and neither needs the other's results
// until the end: the reader announces complete objects (tracelistener.h), one worker thread
// computes their equality keys and another feeds them with their keys to a TraceFold
// as they come, so that the fold is nearly done when the reading is. The result is the one
// TraceFold::run gives over the finished trace: the same objects are fed in the same
// order, and a new trace starts the fold over, as a run after the reading sees only the last
// trace.
#pragma once

#include "spinningcondition.h"
#include "tracefold.h"
#include "tracelistener.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Takes what a fold streaming through memory is done with, on the fold's thread.
class FoldedItemsSink {
public:
    virtual ~FoldedItemsSink() = default;
    // Top-level items that no later object changes, in order; the sink takes them with the
    // loops among them, and out is left empty. objects: the trace objects the fold took in
    // since it last handed items over, which these items stand for with what it dropped and
    // what it still holds. The count of items says little of that: one item may be a loop of
    // thousands of objects (a call tree repeated whole), and a sink that waited for thousands
    // of such items would hold the trace's memory after all.
    virtual void itemsFinal(std::vector<LoopItem>& items, std::size_t objects) = 0;
    // Objects the fold is done with that no item holds (TraceFold::setConsumed); out is left
    // empty.
    virtual void objectsConsumed(std::vector<TDFObject*>& objects) = 0;
};

class BackgroundFold : public TraceListener {
public:
    // timed: the fold keeps loop durations (TraceFold). Throws std::system_error when the
    // system gives no threads. The top level grows as the trace comes: room reserved from the
    // file's size, a guess several times too large, made a real trace slower to fold. With a
    // sink, the trace streams: the final items and the objects consumed go there as they
    // come, and finish leaves the fold empty but for its statistics. A streamed trace has one
    // trace only (the reader stops at a new-trace statement).
    BackgroundFold(int maxPatternLength, bool timed = false, FoldedItemsSink* sink = nullptr);
    // Stops the workers where they are, when finish was not called (a run that failed).
    ~BackgroundFold() override;
    BackgroundFold(const BackgroundFold&) = delete;
    BackgroundFold& operator=(const BackgroundFold&) = delete;

    void objectsComplete(const ChunkedList<TDFObject*>& objects, std::size_t count) override;
    void objectsReleasing() override;
    std::size_t objectsTaken() override;

    // After the reader announced its last object: waits for the fold, closes the input loops
    // left open and computes the statistics, as run does. With progress, a progress bar on the
    // standard output shows the fold of the objectCount objects, drawn as run draws it.
    TraceFold& finish(std::uint64_t objectCount, bool progress);

private:
    using Chunks = std::vector<TDFObject* const*>;

    void hash();
    void fold();
    // Runs one worker, handing a failure to finish.
    void guarded(void (BackgroundFold::*work)());
    void stopWorkers();
    // Copies the chunks announced since; under mutex_.
    void takeChunks(Chunks& chunks) const;

    // Hands the sink what the fold is done with, fed objects into the fold so far.
    void handOver(bool all, std::size_t fed);
    // A fold of the trace, telling of what it consumes when streaming.
    std::unique_ptr<TraceFold> makeDetection();

    const int maxPatternLength_;
    const bool timed_;
    FoldedItemsSink* const sink_;
    std::vector<LoopItem> final_;
    std::vector<TDFObject*> consumed_;
    // Objects fed when items were last handed over.
    std::size_t handedAt_ = 0;
    std::unique_ptr<TraceFold> detection_;
    // The keys from fed_ to hashed_, at their positions modulo its size.
    std::vector<std::uint32_t> keys_;

    // Everything below is guarded by mutex_, and every change is told through changed_. On lines
    // of their own: the fold appends to consumed_ at nearly every object, and shared with the
    // mutex its vector's end made the fold wait for the line at each.
    alignas(64) std::mutex mutex_;
    SpinningCondition changed_;
    // The chunks of the reader's list and how many objects are complete.
    Chunks chunks_;
    std::size_t complete_ = 0;
    // Counts the traces: a new one makes the workers drop what they did. Each worker says
    // which trace it took up.
    unsigned trace_ = 0;
    unsigned hasherTrace_ = 0;
    unsigned folderTrace_ = 0;
    // Objects of the trace with their keys computed, and fed to the fold.
    std::size_t hashed_ = 0;
    std::size_t fed_ = 0;
    bool finished_ = false;
    bool hasherDone_ = false;
    bool folderDone_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;

    // Objects fed, for the progress bar.
    std::atomic<std::size_t> progress_{0};
    std::thread hasher_;
    std::thread folder_;
};
