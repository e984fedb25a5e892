#include "threadplan.h"

#include <algorithm>

namespace {
// Beyond four the ranges come faster than the run's thread joins them.
constexpr int mostWriters = 4;
} // namespace

ThreadPlan planThreads(int limit) {
    ThreadPlan plan;
    if (limit <= 0)
        return plan;
    plan.prefault = limit >= 5;
    plan.readAhead = limit >= 4 || limit == 2;
    plan.foldBesideReading = limit >= 3;
    // The run's own thread joins the ranges and writes the first.
    plan.writers = static_cast<unsigned>(std::clamp(limit - 1, 1, mostWriters));
    return plan;
}
