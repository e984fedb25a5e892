// Loop detection on a thread of its own, following the reader.
//
// Reading and folding each take about half of a run, and neither needs the other's results
// until the end: the reader announces complete objects (tracelistener.h) and a worker thread
// feeds them to a TDFLoopDetection as they come, so that the fold is nearly done when the
// reading is. The result is the one TDFLoopDetection::run gives over the finished trace: the
// same objects are fed in the same order, and a new trace starts the fold over, as a run after
// the reading sees only the last trace.
#pragma once

#include "tdfloop.h"
#include "tracelistener.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundFold : public TDFTraceListener {
public:
    // expectedObjects: room to reserve at the top level, a hint.
    BackgroundFold(int maxPatternLength, std::size_t expectedObjects);
    // Stops the worker where it is, when finish was not called (a run that failed).
    ~BackgroundFold() override;
    BackgroundFold(const BackgroundFold&) = delete;
    BackgroundFold& operator=(const BackgroundFold&) = delete;

    void objectsComplete(const ChunkedList<TDFObject*>& objects) override;
    void objectsReleasing() override;

    // After the reader announced its last object: waits for the fold, closes the input loops
    // left open and computes the statistics, as run does. With progress, a progress bar on the
    // standard output shows the fold of the objectCount objects, drawn as run draws it.
    TDFLoopDetection& finish(std::uint64_t objectCount, bool progress);

private:
    void work();
    // Feeds the announced objects; false when told to stop or to drop the fold.
    bool feed(std::vector<TDFObject* const*>& chunks, std::size_t& fed, std::size_t available);
    void stopWorker();

    const int maxPatternLength_;
    const std::size_t expectedObjects_;
    std::unique_ptr<TDFLoopDetection> detection_;

    std::mutex mutex_;
    std::condition_variable announced_; // the worker waits for objects
    std::condition_variable dropped_;   // the reader waits for a fold to be dropped
    // Under mutex_: the chunks of the reader's list and how many objects are complete.
    std::vector<TDFObject* const*> chunks_;
    std::size_t complete_ = 0;
    bool finished_ = false;
    // Set by the reader, cleared by the worker once it dropped the fold.
    std::atomic<bool> drop_{false};
    std::atomic<bool> stop_{false};
    // Objects fed so far, for the progress bar.
    std::atomic<std::size_t> fed_{0};
    std::atomic<bool> done_{false};
    std::exception_ptr failure_;
    std::thread worker_;
};
