#include "threadtable.h"

#include "factory.h"
#include "objects.h"

#include <algorithm>
#include <cassert>

namespace {

// The colours given to threads in order of first appearance: 0 to 10, then again from 0.
constexpr int threadColourCount = 11;

} // namespace

TDFThread* ThreadTable::find(int threadId, ObjectFactory& factory) {
    auto found = byId_.find(threadId);
    if (found != byId_.end())
        return found->second;
    TDFThread* thread = factory.createThread();
    thread->threadId = threadId;
    thread->colour = nextColour_;
    threads_.emplace_back(thread);
    byId_.emplace(threadId, thread);
    nextColour_ = (nextColour_ + 1) % threadColourCount;
    return thread;
}

void ThreadTable::record(TDFThreadInfo* info) {
    const long position = static_cast<long>(infos_.size());
    infos_.push_back(info);
    if (info->stateId == 1) {
        runningInfos_.push_back(position);
        runningInfo_ = position;
        running_ = info->thread;
        return;
    }
    if (runningInfo_ < 0) {
        running_ = nullptr;
        return;
    }
    // Going from the running info towards older ones, then on from the newest, the first
    // info with state 1 is the one before it in runningInfos_, or else the newest (which may
    // be the running info itself).
    auto running = std::lower_bound(runningInfos_.begin(), runningInfos_.end(), runningInfo_);
    assert(running != runningInfos_.end() && *running == runningInfo_ &&
           "the running info has state 1");
    runningInfo_ = running != runningInfos_.begin() ? *(running - 1) : runningInfos_.back();
    running_ = infos_[static_cast<size_t>(runningInfo_)]->thread;
}

void ThreadTable::startTrace() {
    for (auto& thread : threads_)
        retired_.push_back(std::move(thread));
    threads_.clear();
    byId_.clear();
    infos_.clear();
    runningInfos_.clear();
    runningInfo_ = -1;
}
