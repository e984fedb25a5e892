// The trace writer: trace objects back into lines of a dynamic trace.
//
// Each trace class writes itself through its write operation; the writer supplies the output
// and the state that lets objects leave out what a reader of the output already knows: which
// definition block is current, which instance is current, and which blocks were introduced
// already (and under which number).
#pragma once

#include "hash.h"
#include "traceoutput.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class TDFDefinitionBlock;
class TDFGlyph;
class TDFInstance;
class TDFNote;
class TDFObject;
class TDFTextObject;

class TraceWriter {
public:
    explicit TraceWriter(TraceOutput& stream);
    // A writer that takes up another one's output at a point it does not know: it knows the
    // blocks other introduced, but not which block and lifeline are current there. Until its
    // statements have selected both, what it writes may differ from what other would write
    // at that point; from then on it writes the same (see stateKnown).
    TraceWriter(TraceOutput& stream, const TraceWriter& other);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // The statements of one object (nothing for a definition block or a new-trace marker,
    // whose statements the head of the trace holds).
    void writeObject(const TDFObject* object);

    // A number in the trace form: decimal below 1000000, else lower-case hexadecimal with the
    // suffix h, led by a 0 when it would begin with a letter.
    void writeNumber(uint32_t value) {
        if (value < 1000000)
            stream_.writeUnsigned(value);
        else
            writeHexNumber(value);
    }
    // A text between double quotes, in UTF-8, with a backslash before every quote and backslash.
    void writeQuoted(const QString& text);

    // Introduces ("SF ...") or reselects ("CS n") a block that differs from the current one;
    // false when nothing was written.
    bool selectBlock(TDFDefinitionBlock* block);
    // "CI n" (or "CI 0" for none) when instance differs from the current one; false when
    // nothing was written.
    bool selectInstance(TDFInstance* instance);
    // "LK ..." for an object whose own link is set, empty or not.
    void writeLink(const TDFObject* object);
    // "ST n" for an object with its own style.
    void writeStyle(const TDFObject* object);
    // The same, first selecting block when no block is current yet: a style statement is read
    // back only once some block is selected. block is the one the object belongs to (null when
    // it has none); otherwise the order of the statements stays as it is.
    void writeStyle(const TDFObject* object, TDFDefinitionBlock* block);
    // The note statement of a note that decorates a message; nothing for null.
    void writeNote(TDFNote* note);
    // The same, with the block of the decorated message for a style that comes before any
    // block was selected.
    void writeNote(TDFNote* note, TDFDefinitionBlock* block);
    // The glyph statement of a glyph, which decorates the statement written next: its own
    // link, its block, "GL ...". block is the decorated object's, used when the glyph does not
    // know its own. False, with nothing written, when no block can be selected.
    bool writeGlyph(const TDFGlyph* glyph, TDFDefinitionBlock* block);
    // Definition blocks that the output must define itself, since the files read with it
    // do not: those of the dynamic trace.
    void setOwnDefinitions(std::vector<const TDFDefinitionBlock*> blocks) {
        ownDefinitions_ = std::move(blocks);
    }
    // What precedes the objects of a trace: the definitions of its own blocks; when its first
    // object is a new-trace statement that carries state from the traces before, the
    // statements that make that state again, then "NT"; otherwise "NT" only when always.
    // Written first, by a writer that wrote nothing yet.
    void writeTraceHead(const TDFObject* first, bool always);

    // The static text number (followed by the object's own literal, for a note or glyph
    // that has both), or the quoted literal text; no line end.
    void writeTextRef(const TDFTextObject* object);

    TraceOutput& stream() { return stream_; }
    TDFInstance* currentInstance() const { return currentInstance_; }
    // The lifeline a statement just made current. A lifeline that a newer one of the same
    // number hides cannot be named by its number: a reader gets there only by returning to it.
    void setCurrentInstance(TDFInstance* instance, bool nameable = true) {
        currentInstance_ = instance;
        currentNameable_ = !instance || (nameable && canName(instance));
        instanceKnown_ = true;
    }
    // The writer knows the lifeline is the current one, and that it cannot be named.
    bool isCurrentAndUnnameable(const TDFInstance* instance) const {
        return instanceKnown_ && instance && instance == currentInstance_ && !currentNameable_;
    }
    // selectInstance, unless the current lifeline is one that could not be named again, or
    // instance cannot be named: for the statements that only show where they are drawn.
    void selectInstanceToShow(TDFInstance* instance) {
        if ((!instanceKnown_ || currentNameable_) && (!instance || canName(instance)))
            selectInstance(instance);
    }
    TDFDefinitionBlock* currentBlock() const { return currentBlock_; }

    // The block a statement that needs some block selected (a style, a thread statement)
    // selects when it knows none of its own. Any block serves: all share one configuration.
    void setFallbackBlock(TDFDefinitionBlock* block) { fallbackBlock_ = block; }
    // Selects block, or the fallback without one, when no block is selected yet.
    void ensureBlock(TDFDefinitionBlock* block);
    // Leaves no block selected ("SF" without arguments), for a statement that was read
    // without one.
    void deselectBlock();

    // Deletions, the returns they name and synchronisations of every lifeline write their
    // time: which lifelines such a synchronisation takes in depends on them.
    void setWriteDeletionTimes(bool on) { deletionTimes_ = on; }
    bool writesDeletionTimes() const { return deletionTimes_; }
    // "TM ..." unless the clock of the output already stands at time. With the clock kept
    // (setTimed), the stamps place it and this writes only inside a folded loop's body.
    void writeTime(uint64_t time);

    // Keeping the clock: before each statement that the reader stamps, the clock it will read
    // there, so that read back every object has its time and heap size again. A "TM" sets the
    // clock where it is not at the time already; and where the step to the next stamp's time
    // (setNextTime) differs from the one in force, a "TS" sets it when it is shorter than the
    // "TM" it saves, so that the clock arrives there by itself.
    void setTimed(bool on) { timed_ = on; }
    // The unit of the times, stated ("TU") after the head of the trace when the clock is kept.
    void setTimeUnit(const QString& unit) { timeUnit_ = unit; }
    bool timed() const { return timed_; }
    // The time of the first stamp after the item about to be written, as far as the caller
    // can tell (firstStampTime); none when it cannot. Only the size of the output depends on
    // it.
    void setNextTime(bool known, uint64_t time) {
        nextKnown_ = known;
        next_ = time;
    }
    // setNextTime from the first of the few items after item i of count that stamps anything;
    // stampOf(j, time) tells whether item j does and at what time.
    template <typename StampOf> void lookAhead(std::size_t i, std::size_t count, StampOf stampOf) {
        uint64_t time = 0;
        bool known = false;
        // Most items stamp something: a few are enough to look at.
        for (std::size_t j = i + 1; j < count && j <= i + 8 && !known; ++j)
            known = stampOf(j, time);
        setNextTime(known, time);
    }
    // Before a statement that the reader stamps with time.
    void stamp(uint64_t time) {
        if (timed_ && stamping_)
            placeClock(time);
    }
    // The same, also inside a folded loop's body: for a statement that gives its time to an
    // object that may stand outside the loop (a binding to the lifeline a message made
    // before, a destructor's return to its deletion).
    void stampEverywhere(uint64_t time) {
        if (timed_)
            stamping_ ? placeClock(time) : writeTime(time);
    }
    // Before a statement that takes the heap size.
    void heap(uint64_t size) {
        if (timed_ && stamping_ && (size != heap_ || !heapKnown_))
            writeHeap(size);
    }
    // The statements of a folded loop's body stand for every iteration: their times are not
    // written, and the clock stands still there ("TS 0"), so that the times of deletions
    // still come out as read. Before a top-level loop's "LS", with the time it is stamped
    // with (null for none); and before its "LE", with the time of its last event.
    void enterLoopBody(const uint64_t* start);
    void leaveLoopBody(const uint64_t* end);
    // What a new-trace statement does to the clock, the step and the heap size.
    void resetClock();
    // The time of the first statement that writing the object stamps; false when it stamps
    // none.
    static bool firstStampTime(const TDFObject* object, uint64_t& time);

    // A current-instance statement names a lifeline by its number; 0 names none, even where a
    // lifeline has that number.
    static bool canName(const TDFInstance* instance);

    // What the output written so far leaves a reader knowing. Two writers in the same state
    // write the same for the same objects.
    struct State {
        TDFDefinitionBlock* block;
        TDFInstance* instance;
        bool nameable;
        uint64_t clock;
        int blocksIntroduced;
        uint64_t step;
        uint64_t heap;
        bool operator==(const State& other) const {
            return block == other.block && instance == other.instance &&
                   nameable == other.nameable && clock == other.clock &&
                   blocksIntroduced == other.blocksIntroduced && step == other.step &&
                   heap == other.heap;
        }
    };
    State state() const {
        return {currentBlock_, currentInstance_, currentNameable_, clock_, nextRefNumber - 1, step_,
                heap_};
    }
    // The current block, the current lifeline and the clock are known (always, but for a
    // writer that took up another's output and has not yet selected them), and the step and
    // heap size when the clock is kept.
    bool stateKnown() const {
        return blockKnown_ && instanceKnown_ && clockKnown_ &&
               (!timed_ || (stepKnown_ && heapKnown_));
    }
    int blocksIntroduced() const { return nextRefNumber - 1; }
    // Takes the selections and the clock of a writer that introduced the same blocks.
    void takeSelection(const State& state) {
        currentBlock_ = state.block;
        currentInstance_ = state.instance;
        currentNameable_ = state.nameable;
        clock_ = state.clock;
        step_ = state.step;
        heap_ = state.heap;
        blockKnown_ = instanceKnown_ = clockKnown_ = stepKnown_ = heapKnown_ = true;
    }

private:
    // writeNumber's form for 1000000 and above.
    void writeHexNumber(uint32_t value);
    TraceOutput& stream_;
    BlockRefHash refs{101}; // its elements owned
    TDFDefinitionBlock* currentBlock_ = nullptr;
    TDFInstance* currentInstance_ = nullptr;
    TDFDefinitionBlock* fallbackBlock_ = nullptr;
    std::vector<const TDFDefinitionBlock*> ownDefinitions_;
    // writeTraceHead, but for the time unit.
    void writeHead(const TDFObject* first, bool always);
    // "DB ... ED", the statements that define the block.
    void writeDefinition(const TDFDefinitionBlock* block);
    uint64_t clock_ = 0;
    bool currentNameable_ = true;
    bool blockKnown_ = true;
    bool instanceKnown_ = true;
    bool clockKnown_ = true;
    bool deletionTimes_ = false;
    int nextRefNumber = 1;

    // "TM ..." where the clock is not at time, "TS ..." for the step to the next stamp.
    void placeClock(uint64_t time);
    void writeHeap(uint64_t size);
    bool timed_ = false;
    QString timeUnit_;
    bool stamping_ = true;
    uint64_t step_ = 0;
    uint64_t heap_ = 0;
    bool stepKnown_ = true;
    bool heapKnown_ = true;
    bool nextKnown_ = false;
    uint64_t next_ = 0;
    bool afterLoopKnown_ = false;
    uint64_t afterLoop_ = 0;
};
