#include "releasequeue.h"

#include "objectholds.h"

#include <cstddef>

void ReleaseQueue::release(const std::vector<TDFObject*>& objects) {
    if (objects.empty())
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (TDFObject* object : objects)
        pending_.push_back(reinterpret_cast<std::uintptr_t>(object));
}

void ReleaseQueue::release(TDFObject* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(reinterpret_cast<std::uintptr_t>(object));
}

void ReleaseQueue::hold(TDFObject* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(reinterpret_cast<std::uintptr_t>(object) | 1);
}

void ReleaseQueue::apply() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_.swap(pending_);
    }
    // The lifelines were last read on the threads that handed them back: asking for them a
    // few ahead lets their transfers overlap instead of waiting for one after the other.
    constexpr std::size_t ahead = 16;
    const auto at = [this](std::size_t i) {
        return reinterpret_cast<TDFObject*>(taken_[i] & ~std::uintptr_t(1));
    };
    for (std::size_t i = 0; i < taken_.size(); ++i) {
        if (i + ahead < taken_.size())
            __builtin_prefetch(at(i + ahead), 0);
        if (taken_[i] & 1)
            ObjectHolds::hold(at(i));
        else
            ObjectHolds::release(at(i));
    }
    taken_.clear();
}
