#include "destructorreturns.h"

#include "definitions.h"
#include "objectholds.h"
#include "objects.h"

namespace {
uint32_t modelOf(const TDFMessageReturn* messageReturn) {
    return static_cast<uint32_t>(messageReturn->message->model->id);
}
} // namespace

void DestructorReturns::add(TDFMessageReturn* messageReturn, uint32_t model) {
    ObjectHolds::hold(messageReturn);
    if (loopsSeen_) {
        waiting_.push({}, messageReturn, model);
        if (ObjectHolds::streaming())
            heldToEnd_.push_back(messageReturn);
        return;
    }
    beforeLoops_.push_back(messageReturn);
    if (!ObjectHolds::streaming() || beforeLoops_.size() <= keptReturns)
        return;
    TDFMessageReturn* oldest = beforeLoops_.front();
    beforeLoops_.pop_front();
    if (!oldest->destructor)
        forgottenModels_.insert(modelOf(oldest));
    ObjectHolds::release(oldest);
}

TDFMessageReturn* DestructorReturns::take(uint32_t model) {
    RepeatedStacks::Query query;
    query.modelGiven = true;
    query.modelId = model;
    if (auto* found = static_cast<TDFMessageReturn*>(waiting_.take({}, query)))
        return found;
    for (auto it = beforeLoops_.rbegin(); it != beforeLoops_.rend(); ++it) {
        TDFMessageReturn* candidate = *it;
        if (!candidate->destructor && modelOf(candidate) == model)
            return candidate;
    }
    if (forgottenModels_.count(model))
        reachesForgotten_ = true;
    return nullptr;
}

void DestructorReturns::name(TDFMessageReturn* messageReturn, TDFInstanceDelete* deletion) {
    // A streamed trace lets returns go, and their addresses may come again.
    if (!ObjectHolds::streaming())
        deletions_.emplace(messageReturn, deletion);
}

void DestructorReturns::loopStarted() {
    loopsSeen_ = true;
    waiting_.loopStarted();
}

void DestructorReturns::clear() {
    waiting_.clear();
    loopsSeen_ = false;
    for (TDFMessageReturn* messageReturn : beforeLoops_)
        ObjectHolds::release(messageReturn);
    beforeLoops_.clear();
    for (TDFMessageReturn* messageReturn : heldToEnd_)
        ObjectHolds::release(messageReturn);
    heldToEnd_.clear();
    forgottenModels_.clear();
    reachesForgotten_ = false;
    deletions_.clear();
}
