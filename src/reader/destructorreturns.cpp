#include "destructorreturns.h"

#include "definitions.h"
#include "objects.h"

#include <algorithm>

TDFMessageReturn* DestructorReturns::take(uint32_t model, const ChunkedList<TDFObject*>& trace) {
    RepeatedStacks::Query query;
    query.modelGiven = true;
    query.modelId = model;
    if (auto* found = static_cast<TDFMessageReturn*>(waiting_.take({}, query)))
        return found;
    for (std::size_t i = std::min(searchable_, trace.size()); i-- > 0;) {
        if (trace[i]->kind != ObjectKind::MessageReturn)
            continue;
        auto* candidate = static_cast<TDFMessageReturn*>(trace[i]);
        const TDFMessage* message = candidate->message;
        if (message && message->model && message->model->id == static_cast<int>(model) &&
            !deletionOf(candidate))
            return candidate;
    }
    return nullptr;
}

void DestructorReturns::loopStarted(std::size_t position) {
    if (!loopsSeen_) {
        loopsSeen_ = true;
        searchable_ = position;
    }
    waiting_.loopStarted();
}

void DestructorReturns::clear() {
    waiting_.clear();
    loopsSeen_ = false;
    searchable_ = SIZE_MAX;
    deletions_.clear();
}
