#include "threadplan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string dump(const ThreadPlan& plan) {
    return std::string(plan.foldBesideReading ? "fold " : "") + (plan.prefault ? "prefault " : "") +
           (plan.readAhead ? "ahead " : "") + "writers=" + std::to_string(plan.writers);
}

// The threads busy at once stay within the bound: while reading the reader, one reading ahead,
// two for the fold and one for the page faults; while writing the run's thread and the
// writers (fewer than 2 write on the run's thread alone).
TEST(ThreadPlan, StaysWithinTheBound) {
    const struct {
        int limit;
        const char* expected;
    } cases[] = {
        {0, "fold prefault ahead writers=0"},
        {1, "writers=1"},
        {2, "ahead writers=1"},
        {3, "fold writers=2"},
        {4, "fold ahead writers=3"},
        {5, "fold prefault ahead writers=4"},
        {1024, "fold prefault ahead writers=4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(planThreads(c.limit)), c.expected) << c.limit;
}

} // namespace
