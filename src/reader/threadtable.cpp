#include "threadtable.h"

#include "factory.h"
#include "objectholds.h"
#include "objects.h"

#include <cstddef>

namespace {

// The colours given to threads in order of first appearance: 0 to 10, then again from 0.
constexpr int threadColourCount = 11;

} // namespace

TDFThread* ThreadTable::add(int threadId, ObjectFactory& factory) {
    TDFThread* thread = factory.createThread();
    thread->threadId = threadId;
    thread->colour = nextColour_;
    threads_.emplace_back(thread);
    byNumber_.at(threadId) = thread;
    nextColour_ = (nextColour_ + 1) % threadColourCount;
    return thread;
}

void ThreadTable::record(TDFThreadInfo* info) {
    if (info->stateId == 1) {
        runningStatement_ = static_cast<long>(runningStatements_.size());
        runningStatements_.push_back(info->thread);
        running_ = info->thread;
        if (ObjectHolds::streaming() && runningStatements_.size() > keptRunning)
            runningStatements_.releaseBefore(runningStatements_.size() - keptRunning);
        return;
    }
    if (runningStatement_ < 0) {
        running_ = nullptr;
        return;
    }
    // Going from the running statement towards older ones, then on from the newest, the first
    // with state 1 is the one before it, or else the newest (which may be itself).
    runningStatement_ = runningStatement_ > 0 ? runningStatement_ - 1
                                              : static_cast<long>(runningStatements_.size()) - 1;
    if (static_cast<std::size_t>(runningStatement_) < runningStatements_.firstHeld()) {
        reachesForgotten_ = true;
        running_ = nullptr;
        return;
    }
    running_ = runningStatements_[static_cast<std::size_t>(runningStatement_)];
}

void ThreadTable::startTrace() {
    for (auto& thread : threads_)
        retired_.push_back(std::move(thread));
    threads_.clear();
    byNumber_.clear();
    runningStatements_.clear();
    runningStatement_ = -1;
    reachesForgotten_ = false;
}
