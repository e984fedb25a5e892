// Keeping the objects of a trace that streams through memory.
//
// A run that writes its output while it reads keeps an object only while something can still
// reach it. Each reason to keep one is a hold: the run's stages (fold and writer) hold every
// object of the trace until they are done with it; every object holds the older objects it
// points to that writing or comparing it follows (its referents, below); and each record of
// the reader that may still hand it to a later statement holds it. The last hold released
// destroys the object, which then releases its referents.
//
// What points forward, to a newer object (a message's return, a lifeline's deletion and
// creating message, a loop start's end and first object), is no hold: the newer object holds
// the older one, so the older one outlives it, and the forward pointer is followed only while
// both are kept (writing the older object comes first) or tested against null, never compared
// with another object's address, which the memory of a released object may take again. The
// one exception is a decoration: a message, return or deletion holds its note and glyph,
// which point back without a hold and keep the kind of what they decorate.
//
// Holds are taken and released on the reader's thread only; the other stages hand back what
// they are done with (releasequeue.h). A run that keeps its whole trace in memory turns
// holding off, and the reader's list owns every object as before.
#pragma once

#include "objects.h"

#include <cstdint>

class ObjectHolds {
public:
    // Set before the first object is made, for the whole process.
    static void setStreaming(bool on) { streaming_ = on; }
    static bool streaming() { return streaming_; }

    static void hold(TDFObject* object) {
        if (streaming_ && object)
            ++object->holds_;
    }
    // Destroys the object with its last hold, and then whatever only it held.
    static void release(TDFObject* object) {
        if (streaming_ && object && --object->holds_ == 0)
            destroy(object);
    }
    // The object enters the trace with every field its statement gives it: the stages hold it,
    // and it holds its referents. Inline: a trace held whole passes here for every object.
    static void entered(TDFObject* object) {
        if (streaming_)
            enterStreamed(object);
    }
    // Asks for the lines of what releasing the object will touch, ahead of releasing it.
    static void prefetchReferents(TDFObject* object);

private:
    static void enterStreamed(TDFObject* object);
    static void destroy(TDFObject* object);
    static bool streaming_;
};

// A reader's field that holds the object it points to; null holds nothing.
template <typename T> class Held {
public:
    Held() = default;
    Held(const Held& other) : object_(other.object_) { ObjectHolds::hold(object_); }
    ~Held() { ObjectHolds::release(object_); }
    Held& operator=(T* object) {
        if (object != object_) {
            ObjectHolds::hold(object);
            T* old = object_;
            object_ = object;
            ObjectHolds::release(old);
        }
        return *this;
    }
    Held& operator=(const Held& other) { return *this = other.object_; }
    operator T*() const { return object_; }
    T* operator->() const { return object_; }
    T* get() const { return object_; }

private:
    T* object_ = nullptr;
};
