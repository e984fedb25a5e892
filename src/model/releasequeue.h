// The holds on lifelines that the stages of a streamed run hand back to the reader's thread.
//
// A lifeline's holds change on the reader's thread only (objectholds.h). The fold and the
// writer, on threads of their own, put here the releases of the lifelines they let go of or
// that the objects they destroyed held (ObjectHolds::releaseAway), and the writer the hold on
// the lifeline it takes as its current one, which it keeps until it takes another; the reader
// takes the lot now and then and carries it out.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class TDFObject;

class ReleaseQueue {
public:
    // From any thread.
    void release(const std::vector<TDFObject*>& objects);
    void release(TDFObject* object);
    // A hold the stage takes: a lifeline it holds already, so that it cannot go before.
    void hold(TDFObject* object);

    // On the reader's thread: carries out what was handed back, in the order it came.
    void apply();

private:
    std::mutex mutex_;
    // Pointers, with the lowest bit set for a hold.
    std::vector<std::uintptr_t> pending_;
    std::vector<std::uintptr_t> taken_;
};
