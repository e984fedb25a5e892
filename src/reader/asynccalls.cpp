/*
 * Keeps the waiting calls of each number in the order they were added, with completed ones folded
 * into counts between them. Only a waiting entry still owns a hold here.
 */
#include "asynccalls.h"

#include "cleartable.h"
#include "objectholds.h"

void AsyncCalls::add(TDFMessageCall* call) {
    ObjectHolds::hold(call);
    byNumber_[call->callId].push_back({call, 0});
}

void AsyncCalls::settle(std::vector<Entry>& entries, std::size_t index) {
    // The hold goes to the caller, until the completed message holds its call.
    entries[index] = {nullptr, 1};
    // The later neighbour is joined first, since erasing it leaves index valid. Runs of 2 and 3
    // around the call become 4, then 6.
    if (index + 1 < entries.size() && !entries[index + 1].call) {
        entries[index].complete += entries[index + 1].complete;
        entries.erase(entries.begin() + static_cast<long>(index) + 1);
    }
    if (index > 0 && !entries[index - 1].call) {
        entries[index - 1].complete += entries[index].complete;
        entries.erase(entries.begin() + static_cast<long>(index));
    }
}

void AsyncCalls::clear() {
    for (auto& number : byNumber_) {
        for (const Entry& entry : number.second) {
            if (!entry.call)
                continue;
            if (entry.call->message && !entry.call->message->inTrace)
                delete entry.call->message;
            // Released last, because the message is reached through the call.
            ObjectHolds::release(entry.call);
        }
    }
    clearTable(byNumber_);
    for (TDFMessage* message : stray_)
        delete message;
    stray_.clear();
}
