// Messages that wait for their return, and what loop statements make of them.
//
// A return closes the newest open message of the running thread and the selected block, of
// its model when it names one. Each thread and block therefore has a stack of its own, and a
// search never looks at another's.
//
// A loop statement stands for its body repeated: every iteration opens what the body opened
// and returns what the body returned, in the same order, so a folded trace leaves open what
// the same trace written out in full leaves open, in the same order. The reader reads a body
// once; at the loop end the other iterations are made here, never one by one, since a count
// may be four billion: a run of iterations is one stack entry, a pattern of items with a
// number of copies, and the returns that the other iterations make from messages opened
// before them are taken from the stack in bulk. Only a body whose returns mix plain returns
// with returns naming a model, from messages opened before it, is repeated iteration by
// iteration, up to a bound.
//
// Counts saturate at 2^64 - 1: a nesting of loops whose product of counts goes beyond is taken
// as endless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class TDFDefinitionBlock;
class TDFMessage;
struct TDFThread;

class OpenMessages {
public:
    // What a return statement asks for: the newest open message, or the newest of a model.
    struct Query {
        bool modelGiven = false;
        uint32_t modelId = 0;
    };

    OpenMessages();
    ~OpenMessages();
    OpenMessages(const OpenMessages&) = delete;
    OpenMessages& operator=(const OpenMessages&) = delete;

    // A message that may now be returned; it must have a model.
    void open(TDFMessage* message);
    // Takes the newest open message of that thread and block that the query matches; null
    // when there is none.
    TDFMessage* close(const TDFThread* thread, const TDFDefinitionBlock* block, const Query& query);

    // A loop statement's body begins.
    void loopStarted();
    // The innermost body ends: it stands for iterations copies (0 counts as 1). False when the
    // other iterations return more than is open; the stack then keeps what could be done.
    bool loopEnded(uint64_t iterations);

    // Forgets everything: a new trace.
    void clear();

    // The open messages of a thread and block, oldest first, each copy of a run as often as
    // it stands, up to limit of them: for tests.
    std::vector<TDFMessage*> list(const TDFThread* thread, const TDFDefinitionBlock* block,
                                  std::size_t limit) const;

    struct Pattern;
    struct Item;
    struct Partition;

private:
    struct Closed {
        Partition* partition;
        Query query;
        uint64_t seq; // of the entry the messages were taken from
        uint64_t count;
    };
    struct Frame {
        uint64_t firstSeq;
        uint64_t id;
        std::vector<Closed> closed; // returns from messages opened before the body, in order
        std::vector<Partition*> touched;
    };

    Partition& partition(const TDFThread* thread, const TDFDefinitionBlock* block);
    void touch(Partition& partition);
    void recordClosed(Partition& partition, const Query& query, uint64_t seq, uint64_t count);
    // The other iterations of the body ending, in one stack. False when they return more
    // than is open.
    bool repeat(Partition& partition, const Frame& frame, uint64_t iterations);
    // Takes count matching messages from the entries before limit, newest first, recording
    // those opened before the innermost open body; the number taken.
    uint64_t takeNewest(Partition& partition, std::size_t limit, const Query& query,
                        uint64_t count);

    struct KeyHash {
        std::size_t operator()(const std::pair<const void*, const void*>& key) const;
    };
    std::unordered_map<std::pair<const void*, const void*>, std::unique_ptr<Partition>, KeyHash>
        partitions_;
    Partition* last_ = nullptr;
    const void* lastThread_ = nullptr;
    const void* lastBlock_ = nullptr;
    std::vector<Frame> frames_;
    uint64_t nextSeq_ = 0;
    uint64_t nextFrameId_ = 1;
};
