#include "threadtable.h"

#include "factory.h"
#include "objects.h"

#include <algorithm>
#include <cstddef>

namespace {

// The colours given to threads in order of first appearance: 0 to 10, then again from 0.
constexpr int threadColourCount = 11;

} // namespace

TDFThread* ThreadTable::findOrAdd(int threadId, ObjectFactory& factory) {
    const bool small = threadId >= 0 && threadId < smallNumbers;
    if (!small) {
        auto found = byLargeNumber_.find(threadId);
        if (found != byLargeNumber_.end())
            return found->second;
    }
    TDFThread* thread = factory.createThread();
    thread->threadId = threadId;
    thread->colour = nextColour_;
    threads_.emplace_back(thread);
    if (small) {
        const auto index = static_cast<std::size_t>(threadId);
        if (index >= byNumber_.size())
            byNumber_.resize(std::max(index + 1, 2 * byNumber_.size()), nullptr);
        byNumber_[index] = thread;
    } else {
        byLargeNumber_.emplace(threadId, thread);
    }
    nextColour_ = (nextColour_ + 1) % threadColourCount;
    return thread;
}

void ThreadTable::record(TDFThreadInfo* info) {
    if (info->stateId == 1) {
        runningStatement_ = static_cast<long>(runningStatements_.size());
        runningStatements_.push_back(info->thread);
        running_ = info->thread;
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
    running_ = runningStatements_[static_cast<std::size_t>(runningStatement_)];
}

void ThreadTable::startTrace() {
    for (auto& thread : threads_) {
        if (thread->threadId >= 0 && thread->threadId < smallNumbers)
            byNumber_[static_cast<std::size_t>(thread->threadId)] = nullptr;
        retired_.push_back(std::move(thread));
    }
    threads_.clear();
    byLargeNumber_.clear();
    runningStatements_.clear();
    runningStatement_ = -1;
}
