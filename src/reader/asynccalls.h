// Asynchronous calls (MC) whose messages a later message statement completes.
//
// The call enters the trace when it is read; its message enters only when a message statement
// naming the call's number completes it. A completion takes the newest call of its number whose
// message still waits and whose model is the one named, and reports every newer call of that
// number that it passes: one already complete, or one of another model. So a call that was
// completed matters later only as one more to report: each number keeps its waiting calls and,
// between them, counts of the complete ones, which is what the open calls need and no more.
// Messages never completed belong to no list and are released here when the trace ends.
#pragma once

#include "definitions.h"
#include "objects.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class AsyncCalls {
public:
    AsyncCalls() = default;
    AsyncCalls(const AsyncCalls&) = delete;
    AsyncCalls& operator=(const AsyncCalls&) = delete;
    ~AsyncCalls() { clear(); }

    void add(TDFMessageCall* call);

    // Completes the newest waiting call of that number and model and returns its message,
    // null when none waits; the caller releases the call's hold once the message holds it.
    // report(complete, count) is told, in the order the search meets them, of the newer calls it
    // passed: count calls already complete, or one call of another model.
    template <typename Report> TDFMessage* complete(int callId, int modelId, Report report);

    // A completed message that an error kept out of the trace, released with the others.
    void keepStray(TDFMessage* message) { stray_.push_back(message); }

    // Releases the messages never completed and forgets the calls: to be called before the
    // trace's objects are released.
    void clear();

private:
    // A waiting call, or (call null) a run of complete ones.
    struct Entry {
        TDFMessageCall* call;
        std::uint64_t complete;
    };
    std::unordered_map<int, std::vector<Entry>> byNumber_;
    std::vector<TDFMessage*> stray_;
    // Marks the entry complete, joining it to the runs beside it.
    static void settle(std::vector<Entry>& entries, std::size_t index);
};

template <typename Report>
TDFMessage* AsyncCalls::complete(int callId, int modelId, Report report) {
    auto found = byNumber_.find(callId);
    if (found == byNumber_.end())
        return nullptr;
    std::vector<Entry>& entries = found->second;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const Entry& entry = entries[i];
        if (!entry.call) {
            report(true, entry.complete);
            continue;
        }
        TDFMessage* candidate = entry.call->message;
        if (!candidate->model || candidate->model->id != modelId) {
            report(false, 1);
            continue;
        }
        candidate->pending = false;
        settle(entries, i);
        return candidate;
    }
    return nullptr;
}
