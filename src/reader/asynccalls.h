// Asynchronous calls (MC) whose messages a later message statement completes.
//
// The call enters the trace when it is read; its message enters only when a message statement
// naming the call's number completes it. Messages never completed belong to no list and are
// released here when the trace ends.
#pragma once

#include <vector>

class TDFMessageCall;

class AsyncCalls {
public:
    AsyncCalls() = default;
    AsyncCalls(const AsyncCalls&) = delete;
    AsyncCalls& operator=(const AsyncCalls&) = delete;

    void add(TDFMessageCall* call) { calls_.push_back(call); }
    // Every call of the trace, oldest first; a completion searches from the newest.
    const std::vector<TDFMessageCall*>& calls() const { return calls_; }

    // Releases the messages never completed and forgets the calls, which the trace owns: to be
    // called before the trace's objects are released.
    void clear();

private:
    std::vector<TDFMessageCall*> calls_;
};
