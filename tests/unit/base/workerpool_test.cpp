/*
 * Checks WorkerPool through its start and wait calls and its destructor. A start hands out job
 * numbers from 0 and returns how many jobs it gave to helpers, which may be fewer than asked for;
 * wait returns when these have ended and throws what a job threw. The jobs write to locals of the
 * test by reference, so each test waits, or lets the pool go, before it reads the results.
 */
#include "workerpool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Every job of a start runs once, all at the same time (each waits for the others), start
// after start on the same helpers.
TEST(WorkerPool, RunsEachJobOnceAndAllAtOnce) {
    WorkerPool pool(3);
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::atomic<int>> runs(3);
        std::mutex mutex;
        std::condition_variable arrived;
        unsigned present = 0;
        bool together = true;
        const unsigned started = pool.start(3, [&](unsigned job) {
            ++runs[job];
            std::unique_lock<std::mutex> lock(mutex);
            ++present;
            arrived.notify_all();
            // Waiting releases the mutex, so the other jobs can arrive. The limit of ten seconds
            // turns jobs that run one after another into a failed expectation instead of a hang.
            if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return present == 3; }))
                together = false;
        });
        ASSERT_EQ(started, 3u);
        pool.wait();
        EXPECT_TRUE(together);
        for (const auto& count : runs)
            EXPECT_EQ(count.load(), 1);
    }
}

TEST(WorkerPool, GivesNoMoreHelpersThanItKeeps) {
    WorkerPool pool(2);
    std::atomic<unsigned> highest{0};
    std::atomic<int> runs{0};
    EXPECT_EQ(pool.start(8,
                         [&](unsigned job) {
                             ++runs;
                             unsigned seen = highest.load();
                             // Raises highest to job. A failed exchange loads the current value
                             // into seen, so the loop also ends when another job has stored a
                             // number at least as high.
                             while (job > seen && !highest.compare_exchange_weak(seen, job)) {
                             }
                         }),
              2u);
    pool.wait();
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(highest.load(), 1u);
    // Fewer jobs than helpers: the others wait for the next start.
    EXPECT_EQ(pool.start(1, [&](unsigned job) { runs += job == 0 ? 1 : 100; }), 1u);
    pool.wait();
    // Two runs from the first start and one from job 0; another job number would have added 100.
    EXPECT_EQ(runs.load(), 3);

    WorkerPool none(0);
    EXPECT_EQ(none.start(4, [&](unsigned) { ++runs; }), 0u);
    none.wait();
    EXPECT_EQ(runs.load(), 3);
}

// wait hands on the failure once; the pool serves the next start as before.
TEST(WorkerPool, HandsOnAFailureAndGoesOn) {
    WorkerPool pool(3);
    pool.start(3, [](unsigned job) {
        if (job == 1)
            throw std::runtime_error("job 1");
    });
    EXPECT_THROW(pool.wait(), std::runtime_error);
    std::atomic<int> runs{0};
    EXPECT_EQ(pool.start(3, [&](unsigned) { ++runs; }), 3u);
    EXPECT_NO_THROW(pool.wait());
    EXPECT_EQ(runs.load(), 3);
}

TEST(WorkerPool, GoesOnlyOnceItsJobsEnded) {
    std::atomic<bool> ended{false};
    {
        WorkerPool pool(1);
        pool.start(1, [&](unsigned) {
            // The sleep keeps the job running while the block ends, so a destructor that did not
            // wait would leave ended false.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended = true;
        });
    }
    EXPECT_TRUE(ended.load());
}

} // namespace
