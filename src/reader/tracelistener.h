// Following the trace while the reader builds it.
//
// Loop detection can fold the first objects of a trace while the reader is still making the
// next ones, on a thread of its own. The reader tells a listener, on the reader's thread, when
// objects are complete and when they are about to be released; the listener must not touch an
// object outside those bounds.
#pragma once

#include "chunkedlist.h"

#include <cstddef>

class TDFObject;

class TraceListener {
public:
    virtual ~TraceListener() = default;

    // Every object of the list is complete: no later statement changes what loop detection
    // compares in it. Called every few thousand objects and once the reading ends; the list
    // only ever grows between two calls.
    virtual void objectsComplete(const ChunkedList<TDFObject*>& objects) = 0;
    // A new trace begins: every object announced so far is released when this returns.
    virtual void objectsReleasing() = 0;
    // The leading objects of the list that the listener never reads from it again.
    virtual std::size_t objectsTaken() { return 0; }
};
