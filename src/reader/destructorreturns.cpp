#include "destructorreturns.h"

#include "definitions.h"
#include "objectholds.h"
#include "objects.h"

#include <algorithm>
#include <cstdint>

namespace {
// Each model waits on a stack of its own: a deletion asks for the newest return of its model
// only, so the stacks answer as one would, and each keeps its own last returns.
RepeatedStacks::Key stackOf(uint32_t model) {
    return {nullptr, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(model) + 1)};
}
} // namespace

void DestructorReturns::keep(TDFMessageReturn* messageReturn, uint32_t model) {
    used_ = true;
    if (loopsSeen_) {
        // The stacks' hold.
        ObjectHolds::hold(messageReturn);
        waiting_.push(stackOf(model), messageReturn, model);
        // Streaming, as many as before the first loop statement stay.
        if (ObjectHolds::streaming() &&
            waiting_.trim(stackOf(model),
                          destructorModels_.contains(model) ? keptReturns : recentReturns)) {
            forgottenModels_.insert(model);
            collectLetGo();
        }
        return;
    }
    // Streaming, a return of a destructor's model (add keeps the others): a trace held in
    // memory is searched itself (take).
    ObjectHolds::holdNew(messageReturn);
    WaitingList& returns = byDestructorModel_[model];
    returns.push(messageReturn, model);
    trim(returns, keptReturns);
}

void DestructorReturns::collectLetGo() {
    std::vector<TDFObject*>& more = waiting_.letGo();
    if (more.empty())
        return;
    letGo_.insert(letGo_.end(), more.begin(), more.end());
    more.clear();
    if (letGo_.size() >= mostLetGo)
        releaseLetGo();
}

void DestructorReturns::releaseLetGo() {
    for (TDFObject* messageReturn : letGo_)
        ObjectHolds::release(messageReturn);
    letGo_.clear();
}

TDFMessageReturn* DestructorReturns::take(uint32_t model, const ChunkedList<TDFObject*>& trace) {
    used_ = true;
    RepeatedStacks::Query query;
    query.modelGiven = true;
    query.modelId = model;
    // The hold the stacks give with it passes to the caller.
    auto* found = static_cast<TDFMessageReturn*>(waiting_.take(stackOf(model), query));
    collectLetGo();
    if (found)
        return found;
    if (!ObjectHolds::streaming()) {
        // Held in memory, the trace before the first loop statement is searched, newest first:
        // it costs no memory, and nearly always ends among the last objects.
        for (std::size_t i = std::min(searchable_, trace.size()); i-- > 0;) {
            if (trace[i]->kind != ObjectKind::MessageReturn)
                continue;
            auto* candidate = static_cast<TDFMessageReturn*>(trace[i]);
            const TDFMessage* message = candidate->message;
            if (message && message->model && message->model->id == static_cast<int>(model) &&
                !candidate->destructor)
                return candidate;
        }
        return nullptr;
    }
    // Those of a destructor's model came after the ones of that model among the recent.
    // A return found leaves the list with its hold, which the caller releases once its
    // deletion holds it: kept, the named returns would hold memory all over the trace.
    const auto takeOut = [](WaitingList& returns, std::size_t index) {
        TDFMessageReturn* found = returns[index].messageReturn;
        returns.eraseAt(index);
        return found;
    };
    if (destructorModels_.contains(model)) {
        WaitingList& returns = byDestructorModel_[model];
        for (std::size_t i = returns.size(); i-- > 0;)
            if (!returns[i].messageReturn->destructor)
                return takeOut(returns, i);
    } else {
        destructorModels_.insert(model);
    }
    for (std::size_t i = recent_.size(); i-- > 0;) {
        const Waiting& candidate = recent_[i];
        if (candidate.model == model && !candidate.messageReturn->destructor)
            return takeOut(recent_, i);
    }
    if (forgottenModels_.contains(model))
        reachesForgotten_ = true;
    return nullptr;
}

void DestructorReturns::name(TDFMessageReturn* messageReturn, TDFInstanceDelete* deletion) {
    used_ = true;
    // A streamed trace lets returns go, and their addresses may come again.
    if (!ObjectHolds::streaming())
        deletions_.emplace(messageReturn, deletion);
}

void DestructorReturns::loopStarted(std::size_t position) {
    used_ = true;
    if (!loopsSeen_)
        searchable_ = position;
    loopsSeen_ = true;
    waiting_.loopStarted();
}

void DestructorReturns::clear() {
    // A file of many new traces clears at each, most of them with no return.
    if (!used_)
        return;
    used_ = false;
    waiting_.clear();
    loopsSeen_ = false;
    const auto release = [](const Waiting& waiting) {
        ObjectHolds::release(waiting.messageReturn);
    };
    recent_.forEach(release);
    recent_.clear();
    releaseLetGo();
    for (auto& model : byDestructorModel_)
        model.second.forEach(release);
    clearTable(byDestructorModel_);
    destructorModels_.clear();
    forgottenModels_.clear();
    reachesForgotten_ = false;
    searchable_ = SIZE_MAX;
    clearTable(deletions_);
}
