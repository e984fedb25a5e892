// Stacks of what a trace leaves for later statements to take, and what loop statements make
// of them.
//
// Two kinds of object wait so: a message for its return, which takes the newest open message
// of the running thread and the selected block (of its model when it names one), and a
// return for the deletion that names it as its destructor's (the newest of a model). Each
// waits on a stack of its own kind and key (thread and block for messages), and a search
// never looks at another's.
//
// A loop statement stands for its body repeated: every iteration pushes what the body pushed
// and takes what the body took, in the same order, so a folded trace leaves what the same
// trace written out in full leaves, in the same order. The reader reads a body once; at the
// loop end the other iterations are made here, never one by one, since a count may be four
// billion: a run of iterations is one stack entry, a pattern of items with a number of
// copies, and what the other iterations take of what was pushed before them is taken from
// the stack in bulk. Only a body whose takes mix plain ones with ones naming a model, from
// what was pushed before it, is repeated iteration by iteration, up to a bound.
//
// Counts saturate at 2^64 - 1: a nesting of loops whose product of counts goes beyond is taken
// as endless.
//
// The elements are trace objects. While a trace streams through memory (objectholds.h), the
// stacks hold each one for as long as an entry, or an item of a pattern that an entry still
// repeats, stands for it: what a later statement can still take is kept, and nothing else,
// however many iterations the loops it came from stand for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TDFObject;

class RepeatedStacks {
public:
    // Which stack: a thread and a block for messages.
    using Key = std::pair<const void*, const void*>;
    // What a statement asks for: the newest element, or the newest of a model.
    struct Query {
        bool modelGiven = false;
        uint32_t modelId = 0;
    };

    RepeatedStacks();
    ~RepeatedStacks();
    RepeatedStacks(const RepeatedStacks&) = delete;
    RepeatedStacks& operator=(const RepeatedStacks&) = delete;

    // An element that may now be taken, of a model. The stacks take over a hold the caller
    // had on it.
    void push(const Key& key, void* element, uint32_t model);
    // Takes the newest element of that stack that the query matches, with a hold for the
    // caller; null when there is none.
    void* take(const Key& key, const Query& query);

    // A loop statement's body begins.
    void loopStarted();
    // The innermost body ends: it stands for iterations copies (0 counts as 1). Where the
    // other iterations take more than there is, or would have to be made one by one beyond
    // the bound, the stacks keep what could be done.
    enum class Repetition { Done, Short, TooLong };
    Repetition loopEnded(uint64_t iterations);

    // Lets go of the oldest entries of the stack beyond the newest keep of them (at times
    // more), but for what an open loop body may still repeat; true when any went. A later take
    // that would have reached them finds less, or nothing, as does the repetition of a body
    // that takes from them (Short).
    bool trim(const Key& key, std::size_t keep);

    // The holds that takes, trims and loop ends let go of, for the owner to hand to the
    // stages to release (TraceListener::objectsLetGo); clear releases its own.
    std::vector<TDFObject*>& letGo() { return letGo_; }

    // Forgets everything: a new trace.
    void clear();

    // The elements of a stack, oldest first, each copy of a run as often as it stands, up to
    // limit of them: for tests.
    std::vector<void*> list(const Key& key, std::size_t limit) const;

    class HeldElement;
    struct Pattern;
    struct Item;
    struct Partition;

private:
    struct Taken {
        Partition* partition;
        Query query;
        uint64_t seq; // of the entry the messages were taken from
        uint64_t count;
    };
    struct Frame {
        uint64_t firstSeq;
        uint64_t id;
        std::vector<Taken> taken; // taken of what was pushed before the body, in order
        std::vector<Partition*> touched;
    };

    Partition& partition(const Key& key);
    void touch(Partition& partition);
    void recordTaken(Partition& partition, const Query& query, uint64_t seq, uint64_t count);
    // The other iterations of the body ending, in one stack.
    Repetition repeat(Partition& partition, const Frame& frame, uint64_t iterations);
    // The work of takes: entries looked at, made and moved, and items filtered out of runs.
    struct Work {
        uint64_t visits = 0;
        uint64_t filtered = 0;
        uint64_t visitLimit = UINT64_MAX;
        uint64_t filterLimit = UINT64_MAX;
        bool exceeded() const { return visits > visitLimit || filtered > filterLimit; }
    };
    // Takes count matching messages from the entries before limit, newest first, recording
    // those opened before the innermost open body; the number taken. Counts its work when
    // given, and stops once that passes a limit.
    uint64_t takeNewest(Partition& partition, std::size_t limit, const Query& query, uint64_t count,
                        Work* work = nullptr);

    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, std::unique_ptr<Partition>, KeyHash> partitions_;
    Partition* last_ = nullptr;
    Key lastKey_;
    std::vector<Frame> frames_;
    std::vector<TDFObject*> letGo_;
    uint64_t nextSeq_ = 0;
    uint64_t nextFrameId_ = 1;
};
