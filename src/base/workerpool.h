// Threads kept for the short jobs a run hands out again and again.
//
// A trace that streams writes and releases a batch of some 65 000 items about every
// millisecond, each on several threads: started anew for each batch, a run of ten million
// objects started and joined near a thousand threads. The pool starts its helpers at their first
// job and keeps them, waiting, until it goes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // most: the helpers the pool keeps at most.
    explicit WorkerPool(unsigned most) : most_(most) {}
    // Waits for the jobs started, then stops the helpers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(0) to job(n - 1) at once, each on a helper of its own, for the largest n up to
    // count that the pool and the system give (0 when the system gives no thread), and returns
    // n at once. The jobs run while the caller goes on; one started before must be waited for.
    unsigned start(unsigned count, std::function<void(unsigned)> job);
    // Waits for the jobs started; rethrows what the first that failed threw.
    void wait();

private:
    void serve(unsigned index);

    const unsigned most_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable ended_;
    std::function<void(unsigned)> job_;
    // Counts the starts: each helper runs a job once per start.
    unsigned long long generation_ = 0;
    unsigned assigned_ = 0;
    unsigned running_ = 0;
    bool stop_ = false;
    std::exception_ptr failure_;
};
