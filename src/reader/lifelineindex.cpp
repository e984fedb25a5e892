#include "lifelineindex.h"

#include "objectholds.h"
#include "objects.h"

#include <algorithm>

void LifelineIndex::insert(TDFInstance* lifeline) {
    const int number = lifeline->instanceId;
    TDFInstance* hidden;
    // Held by its number and by the list of all.
    ObjectHolds::hold(lifeline);
    ObjectHolds::hold(lifeline);
    TDFInstance*& newest = byNumber_.at(number);
    hidden = newest;
    newest = lifeline;
    // No thread but the reader's reads the flag.
    if (hidden) {
        hidden->hidden = true;
        ObjectHolds::release(hidden);
    }
    all_.push_back(lifeline);
}

void LifelineIndex::deleted(TDFInstance* lifeline, std::uint64_t now) {
    if (!ObjectHolds::streaming())
        return;
    deleted_.push_back(lifeline);
    ++lifeline->deletionsKept;
    ObjectHolds::hold(lifeline);
    while (deleted_.size() > keptDeleted) {
        TDFInstance* oldest = deleted_.front();
        // A synchronisation with the clock where it stands would still take it.
        if (oldest->deletionTime > now)
            break;
        deleted_.pop_front();
        // Deleted again since: the later deletion counts.
        if (--oldest->deletionsKept == 0)
            forget(oldest);
        ObjectHolds::release(oldest);
    }
}

void LifelineIndex::forget(TDFInstance* lifeline) {
    lifeline->forgotten = true;
    forgotten_ = true;
    latestForgottenDeletion_ = std::max(latestForgottenDeletion_, lifeline->deletionTime);
    if (byNumber_.erase(lifeline->instanceId, lifeline))
        ObjectHolds::release(lifeline);
    // The list of all lets go of the lifelines forgotten when they are half of it.
    if (++forgottenInAll_ * 2 <= all_.size())
        return;
    std::size_t kept = 0;
    for (TDFInstance* each : all_) {
        if (each->forgotten)
            ObjectHolds::release(each);
        else
            all_[kept++] = each;
    }
    all_.resize(kept);
    forgottenInAll_ = 0;
}

void LifelineIndex::clear() {
    // A file of many new traces clears at each, most of them with no lifeline (a number stands
    // only for a lifeline of all_).
    if (all_.empty() && deleted_.empty() && !forgotten_) {
        byNumber_.clear();
        reachesForgotten_ = false;
        return;
    }
    // Fields first: a release may be a lifeline's last.
    for (TDFInstance* lifeline : deleted_)
        --lifeline->deletionsKept;
    byNumber_.forEach([](TDFInstance* lifeline) { ObjectHolds::release(lifeline); });
    for (TDFInstance* lifeline : all_)
        ObjectHolds::release(lifeline);
    for (TDFInstance* lifeline : deleted_)
        ObjectHolds::release(lifeline);
    byNumber_.clear();
    all_.clear();
    deleted_.clear();
    forgottenInAll_ = 0;
    forgotten_ = false;
    latestForgottenDeletion_ = 0;
    reachesForgotten_ = false;
}
