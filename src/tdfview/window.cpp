// The window of a trace, and the state that the events before it leave.
//
// The pass before the window keeps the loop starts that wait for their ends (loops nest only
// as deep as the reader allows, so a stack does) and the messages that wait for their returns.
// Messages may pile up without returns in a broken trace, so they are found by address rather
// than by a search, and removed by leaving a hole that is dropped at the end.
#include "window.h"

#include "objects.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

TraceWindow chooseWindow(size_t total, uint64_t from, bool countGiven, uint64_t count) {
    TraceWindow window;
    window.total = total;
    window.first = from < total ? static_cast<size_t>(from) : total;
    const size_t left = total - window.first;
    window.end = window.first + (countGiven && count < left ? static_cast<size_t>(count) : left);
    return window;
}

namespace {

class OpenMessages {
public:
    void open(const TDFMessage* message) {
        positions_[message] = list_.size();
        list_.push_back(message);
    }
    void close(const TDFMessage* message) {
        auto found = positions_.find(message);
        if (found == positions_.end())
            return;
        list_[found->second] = nullptr;
        positions_.erase(found);
    }
    // The open messages, oldest first, without those to deleted lifelines; the newest limit.
    std::vector<const TDFMessage*> take(const std::unordered_set<const TDFInstance*>& deleted,
                                        size_t limit) const {
        std::vector<const TDFMessage*> result;
        for (auto it = list_.rbegin(); it != list_.rend() && result.size() < limit; ++it)
            if (*it && !deleted.count((*it)->target))
                result.push_back(*it);
        std::reverse(result.begin(), result.end());
        return result;
    }

private:
    std::vector<const TDFMessage*> list_;
    std::unordered_map<const TDFMessage*, size_t> positions_;
};

} // namespace

WindowStart scanBefore(const ChunkedList<TDFObject*>& objects, size_t first) {
    WindowStart start;
    OpenMessages messages;
    std::unordered_set<const TDFInstance*> deleted;
    for (size_t i = 0; i < first && i < objects.size(); ++i) {
        const TDFObject* object = objects[i];
        switch (object->kind) {
        case ObjectKind::LoopStart:
            start.openLoops.push_back(object->toLoopStart());
            break;
        case ObjectKind::LoopEnd: {
            const TDFLoopStart* loop = object->toLoopEnd()->loopStart;
            auto found = std::find(start.openLoops.rbegin(), start.openLoops.rend(), loop);
            if (found != start.openLoops.rend())
                start.openLoops.erase(std::next(found).base());
            break;
        }
        case ObjectKind::Message:
            if (object->toMessage()->target)
                messages.open(object->toMessage());
            break;
        case ObjectKind::MessageReturn:
            messages.close(object->toMessageReturn()->message);
            break;
        case ObjectKind::InstanceDelete:
            deleted.insert(object->toInstanceDelete()->instance);
            break;
        case ObjectKind::InstanceDeleteAll:
            if (const auto& list = object->toInstanceDeleteAll()->deletedInstances)
                deleted.insert(list->begin(), list->end());
            break;
        default:
            break;
        }
    }
    start.openMessages = messages.take(deleted, maxOpenAtStart);
    return start;
}
