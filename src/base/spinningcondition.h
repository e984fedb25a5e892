// A condition variable for state that changes every few tens of microseconds.
//
// Waking a thread blocked on a condition variable is a system call on the thread that made the
// change: the reader, announcing its objects to the fold's threads a few thousand at a time,
// spent a tenth of its time waking them. A waiter here stays awake for a short while first,
// watching a count of the changes, and blocks only when none came; a change that finds every
// waiter awake costs its notifier a few loads. A waiter awake takes a processor, so it only
// watches when the process has processors to spare for every thread of a run.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

class SpinningCondition {
public:
    // How long a waiter watches before it blocks: about the time between two batches of a
    // reader, so that a worker done with one is still awake for the next.
    static constexpr std::chrono::microseconds awake{200};

    // After the state changed under the mutex, with or without holding it.
    void notifyAll() {
        changes_.fetch_add(1, std::memory_order_release);
        condition_.notify_all();
    }

    // Under the mutex, held by lock; returns with it held and ready() true.
    template <typename Ready> void wait(std::unique_lock<std::mutex>& lock, Ready ready) {
        if (ready())
            return;
        if (!processorsToSpare()) {
            condition_.wait(lock, ready);
            return;
        }
        const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
        lock.unlock();
        watch(seen);
        lock.lock();
        condition_.wait(lock, ready);
    }

private:
    static bool processorsToSpare();
    void watch(std::uint64_t seen) const {
        const auto until = std::chrono::steady_clock::now() + awake;
        for (unsigned round = 1;; ++round) {
            if (changes_.load(std::memory_order_acquire) != seen)
                return;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
            if (round % 64 == 0 && std::chrono::steady_clock::now() >= until)
                return;
        }
    }

    // Every waiter reads it while it watches: on a line of its own.
    alignas(64) std::atomic<std::uint64_t> changes_{0};
    std::condition_variable condition_;
};
