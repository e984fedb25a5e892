/*
 * Hands numbered jobs to long-lived helper threads under one mutex. start() publishes the job, the
 * number of helpers and a new generation, then wakes the helpers. A helper whose index is below
 * that number runs the job outside the lock, and the last to finish wakes whoever waits for
 * running_ to reach 0. wait() then drops the job and rethrows a stored failure.
 */
#include "workerpool.h"

#include <algorithm>
#include <system_error>
#include <utility>

WorkerPool::~WorkerPool() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [this] { return running_ == 0; });
        stop_ = true;
    }
    started_.notify_all();
    for (std::thread& helper : helpers_)
        helper.join();
}

unsigned WorkerPool::start(unsigned count, std::function<void(unsigned)> job) {
    const unsigned wanted = std::min(count, most_);
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
    while (helpers_.size() < wanted) {
        try {
            const auto index = static_cast<unsigned>(helpers_.size());
            helpers_.emplace_back([this, index] { serve(index); });
        } catch (const std::system_error&) {
            break; // fewer helpers will do
        }
    }
    const unsigned given = std::min(wanted, static_cast<unsigned>(helpers_.size()));
    if (given == 0)
        return 0;
    job_ = std::move(job);
    assigned_ = given;
    running_ = given;
    ++generation_;
    lock.unlock();
    started_.notify_all();
    return given;
}

void WorkerPool::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

void WorkerPool::serve(unsigned index) {
    // A helper started for a job joins the pool after the start that made it counted it.
    unsigned long long seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        started_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_)
            return;
        // Noted before the index test, or a helper without a share would spin: with assigned_ 2,
        // helper 3 notes the start and sleeps again.
        seen = generation_;
        if (index >= assigned_)
            continue;
        lock.unlock();
        std::exception_ptr failed;
        try {
            // Read without the lock: start() and wait() change job_ only while running_ is 0.
            job_(index);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        // The first failure is kept for wait(); later ones are dropped.
        if (failed && !failure_)
            failure_ = failed;
        if (--running_ == 0)
            ended_.notify_all();
    }
}
