// Writing the output of a run while its trace is still being read.
//
// The fold hands over its items once final (backgroundfold.h), or the reader its objects in
// order for a compact output; a thread of its own writes them a large batch at a time through
// the run's one writer, whose state (blocks introduced, current block and lifeline) carries
// from batch to batch, and releases the objects it wrote (objectholds.h). The bytes are those of
// writing the whole trace at the end. The writer keeps its current lifeline (it compares the next
// statement's against it), so that lifeline is held until the writer takes another.
#pragma once

#include "backgroundfold.h"
#include "runstats.h"
#include "tracelistener.h"
#include "workerpool.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class ReleaseQueue;
class TDFDefinitionBlock;
class TDFInstance;
class TraceReader;
class TraceWriter;

class StreamedOutput : public FoldedItemsSink {
public:
    // writer: null when the run writes nothing, and what it is handed is only released.
    // compact: objects come in reading order (objectsFinal), not items. threads: those that
    // write ahead (writeInRanges). Throws std::system_error when the system gives no thread.
    StreamedOutput(TraceWriter* writer, ReleaseQueue& releases, bool compact, unsigned threads);
    // Stops the thread where it is, when finish was not called.
    ~StreamedOutput() override;
    StreamedOutput(const StreamedOutput&) = delete;
    StreamedOutput& operator=(const StreamedOutput&) = delete;

    // On the reader's thread, once the first object is in the trace or the trace ended: what
    // the writer takes from the reader before its head, which no statement after the first
    // object changes without breaking the stream (reader.h).
    void takeSetup(const TraceReader& reader);

    void itemsFinal(std::vector<LoopItem>& items, std::size_t objects) override;
    void objectsConsumed(std::vector<TDFObject*>& objects) override;
    // Compact: the next objects of the trace, in order.
    void objectsFinal(std::vector<TDFObject*>& objects);

    // Everything is handed over: waits until it is written, hands back the last holds and
    // rethrows what failed on the thread.
    void finish();

    // What was written of a folded trace, as foldedShape counts it.
    const FoldedShape& shape() const { return shape_; }

private:
    void run();
    // Writes what is pending (only releases it, once the writing failed).
    void writePending();
    void release(std::vector<LoopItem>& items);
    // Releases the objects, on the threads that write ahead as well when there are many:
    // releasing is most of the writer's work on a trace that folds little, and each release
    // waits for a line another core wrote last.
    void releaseAll(const std::vector<TDFObject*>& objects);
    // What waits for the writer of one kind, counted in the trace objects it stands for: an
    // item of the fold may stand for thousands.
    template <typename T> struct Waiting {
        std::vector<T> entries;
        std::size_t objects = 0;
        std::size_t size() const { return std::max(entries.size(), objects); }
        // Onto the end of to; swapped into it when it is empty, as it nearly always is.
        void moveTo(std::vector<T>& to) {
            if (to.empty())
                to.swap(entries);
            else
                to.insert(to.end(), entries.begin(), entries.end());
            entries.clear();
            objects = 0;
        }
    };
    // Moves what a stage hands over, standing for that many objects of the trace, to what
    // waits for the writer, once that is small enough to take more; from is left empty.
    template <typename T>
    void handIn(Waiting<T>& incoming, std::vector<T>& from, std::size_t objects);

    TraceWriter* const writer_;
    ReleaseQueue& releases_;
    const bool compact_;
    const unsigned threads_;
    // The threads that write ahead and release beside the writing one, kept from batch to batch.
    WorkerPool helpers_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Waiting<LoopItem> incoming_;
    Waiting<TDFObject*> incomingObjects_;
    Waiting<TDFObject*> incomingConsumed_;
    bool setupTaken_ = false;
    bool finished_ = false;
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;

    // The writing thread's own.
    TDFDefinitionBlock* fallbackBlock_ = nullptr;
    std::vector<const TDFDefinitionBlock*> ownDefinitions_;
    bool headWritten_ = false;
    std::vector<LoopItem> pending_;
    std::vector<TDFObject*> pendingObjects_;
    std::vector<TDFObject*> released_;
    std::vector<TDFObject*> consumed_;
    TDFInstance* pinned_ = nullptr;
    FoldedShape shape_;
    std::thread thread_;
};

// The reader's objects, as they are complete, to a compact streamed output.
class CompactStream : public TraceListener {
public:
    explicit CompactStream(StreamedOutput& output) : output_(output) {}
    void objectsComplete(const ChunkedList<TDFObject*>& objects, std::size_t count) override;
    void objectsReleasing() override {}
    std::size_t objectsTaken() override { return taken_; }

private:
    StreamedOutput& output_;
    std::size_t taken_ = 0;
    std::vector<TDFObject*> batch_;
};
