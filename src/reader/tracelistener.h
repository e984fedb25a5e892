// Following the trace while the reader builds it.
//
// Loop detection can fold the first objects of a trace while the reader is still making the
// next ones, on a thread of its own. The reader tells a listener, on the reader's thread, when
// objects are complete and when they are about to be released; the listener must not touch an
// object outside those bounds.
#pragma once

#include "chunkedlist.h"
#include "objectholds.h"

#include <cstddef>
#include <vector>

class TDFObject;

class TraceListener {
public:
    virtual ~TraceListener() = default;

    // The first count objects of the list are complete: no later statement changes what loop
    // detection compares in them. Called every few thousand objects and once the reading ends
    // (with the whole list); the list only ever grows between two calls, and so does count.
    virtual void objectsComplete(const ChunkedList<TDFObject*>& objects, std::size_t count) = 0;
    // A new trace begins: every object announced so far is released when this returns.
    virtual void objectsReleasing() = 0;
    // The leading objects of the list that the listener never reads from it again.
    virtual std::size_t objectsTaken() { return 0; }
    // Streaming (objectholds.h): holds of the reader's records on objects the stages may still
    // read, for the listener to release, on a thread where those lines are (the release writes
    // the object); objects is left empty. Released at once by default.
    virtual void objectsLetGo(std::vector<TDFObject*>& objects) {
        for (TDFObject* object : objects)
            ObjectHolds::release(object);
        objects.clear();
    }
};
