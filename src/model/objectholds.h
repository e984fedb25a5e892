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
// Holds are taken on the reader's thread only (and by a stage through the reader, see
// releasequeue.h), since only the reader makes objects and points to them; they are released on
// any thread, and the object goes on the thread that releases its last hold, where the stage
// that let go of it last read it: destroying on the reader's thread made it fetch every object
// of the trace again from the other threads' caches, which took a third of a run. For the same
// reason the reader hands the holds of its records on objects the stages may still read to the
// writer's thread to release (TraceListener::objectsLetGo). A lifeline is the exception: nearly
// every object holds one, so that counting them from several threads would pass their lines back
// and forth at every message; a lifeline's holds are counted on the reader's thread only, and the
// other threads hand its releases back (releaseAway). A run that keeps its whole trace in memory
// turns holding off, and the reader's list owns every object as before.
#pragma once

#include "objects.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class ReleaseQueue;

class ObjectHolds {
public:
    // Set before the first object is made, for the whole process.
    static void setStreaming(bool on) { streaming_ = on; }
    static bool streaming() { return streaming_; }

    // On the reader's thread, for an object it reaches through a hold of its own.
    static void hold(TDFObject* object) {
        if (!streaming_ || !object)
            return;
        if (object->kind == ObjectKind::Instance)
            ++lifelineHolds(object);
        else
            object->holds_.fetch_add(1, std::memory_order_relaxed);
    }
    // On the reader's thread, or on another inside releaseAway. Destroys the object with its
    // last hold, and then whatever only it held.
    static void release(TDFObject* object) {
        if (streaming_ && object && dropHold(object))
            destroy(object);
    }
    // On the reader's thread, for an object made by the statement being read, which no other
    // thread knows yet: no atomic operation, which would wait for the object's lines.
    static void holdNew(TDFObject* object) {
        if (!streaming_ || !object)
            return;
        if (object->kind == ObjectKind::Instance)
            ++lifelineHolds(object);
        else
            addOwn(object, 1);
    }
    // The object enters the trace with every field its statement gives it: the stages hold it,
    // and it holds its referents. passed: a referent whose hold the caller had and passes to the
    // object, instead of releasing it (changing the count of an object other threads read
    // costs more than the rest of its entering). Inline: a trace held whole passes here for
    // every object.
    static void entered(TDFObject* object, TDFObject* passed = nullptr) {
        if (streaming_)
            enterStreamed(object, passed);
    }
    // On a thread other than the reader's: releases the objects, and hands the releases of
    // lifelines among them and among what they held to the reader through the queue.
    // Several threads may release at once, each its own objects.
    static void releaseAway(TDFObject* const* objects, std::size_t count, ReleaseQueue& queue);
    static void releaseAway(const std::vector<TDFObject*>& objects, ReleaseQueue& queue) {
        releaseAway(objects.data(), objects.size(), queue);
    }

private:
    // A lifeline's holds, which only the reader's thread changes, are counted in a table of
    // its own rather than in the lifeline, whose line the other threads read at nearly every
    // message: writing there made each of them fetch it again. The lifeline's holds_ names its
    // row (from 1), given at its first hold, before any other thread knows it.
    static std::uint32_t& lifelineHolds(TDFObject* lifeline) {
        std::uint32_t row = lifeline->holds_.load(std::memory_order_relaxed);
        if (row == 0)
            row = newLifelineRow(lifeline);
        return lifelineRows_[row - 1];
    }
    static std::uint32_t newLifelineRow(TDFObject* lifeline);
    static void freeLifelineRow(TDFObject* lifeline);
    static std::vector<std::uint32_t> lifelineRows_;
    static std::vector<std::uint32_t> freeLifelineRows_;

    // An object no other thread knows yet: no atomic operation.
    static std::uint32_t addOwn(TDFObject* object, int change) {
        const std::uint32_t holds = object->holds_.load(std::memory_order_relaxed) + change;
        object->holds_.store(holds, std::memory_order_relaxed);
        return holds;
    }
    // Releases one hold; true when it was the last and the caller destroys the object.
    static bool dropHold(TDFObject* object);
    static void enterStreamed(TDFObject* object, TDFObject* passed);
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
        // Held whole, the trace's list owns everything: one test, then a plain store.
        if (!ObjectHolds::streaming()) {
            object_ = object;
        } else if (object != object_) {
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
