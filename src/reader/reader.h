// The trace reader.
//
// One TraceReader reads the static trace files and then every line of the dynamic trace into the
// trace model: definition blocks, and the ordered list of trace objects that loop detection
// and the writer walk. Every line goes through processLine, which cuts off the two-letter
// opcode and hands the rest to the statement's handler; a statement that is wrong reports a
// diagnostic at its line and reading goes on, so one run shows every mistake of a trace. The
// reader holds the state that statements leave for later ones: the selected definition block,
// the current lifeline, the pending decorations, the clock, the open loops and messages, and
// the threads.
//
// The handlers live in one file per family of statements: definition blocks
// (reader_blocks.cpp), lifelines and messages (reader_messages.cpp), decorations
// (reader_decorations.cpp), loops, threads, time and triggers (reader_loops.cpp). The state
// they share is kept in small records, each with its own reset: the pending decorations, the
// lifelines by number, the open calls, messages and destructor returns, the input loops and
// the threads. A handler parses its arguments and then makes a few calls on them.
//
// Objects never change what the fold reads once their statement has ended (objects.h); what a
// later statement adds to an earlier object that the threads may be reading, such as a
// deletion naming a return as its destructor's, the reader keeps beside the object.
//
// A trace streaming through memory (objectholds.h) keeps only what later statements can still
// reach, and the rule is the same for every record: what live state needs is kept whole (the
// lifelines alive, the messages and calls open, the loop statements open, the pending
// decorations), and of what is past only the last few thousand (deleted lifelines, returns a
// deletion may name, the running statements a thread statement may hand back to; the open
// calls keep counts of the completed ones between them). A
// statement that reaches further back, or one that changes what may be written already (a
// block defined after the first object, a synchronisation of all lifelines behind a deletion,
// more new traces than a stream starts over for), says so (needsWholeTrace); the run then
// reads the trace again with all of it in memory. A new trace otherwise ends the stream's
// trace, and the run starts its stages and its output over. So the state is bounded by live state,
// whatever the trace's length, and no statement ever reads differently for it.
#pragma once

#include "asynccalls.h"
#include "chunkedlist.h"
#include "config.h"
#include "destructorreturns.h"
#include "factory.h"
#include "hash.h"
#include "inputloops.h"
#include "lexedline.h"
#include "lexer.h"
#include "lifelineindex.h"
#include "linereader.h"
#include "objectholds.h"
#include "objects.h"
#include "pendingdecorations.h"
#include "repeatedstacks.h"
#include "threadtable.h"
#include "tracelistener.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class QByteArray;
class QTextCodec;
class TDFDBInstance;
class TDFDBObject;
class TDFDBText;
class TDFDefinitionBlock;
class TDFExternalTrigger;
class ObjectFactory;
class TDFGlyph;
class TDFInstance;
class TDFInstanceBinding;
class TDFInstanceDelete;
class TDFLoopStart;
class TDFMessage;
class TDFMessageCall;
class TDFMessageReturn;
class TDFNote;
class TDFObject;
class TDFSynchronisation;
class TDFThreadInfo;
class TDFTriggerStart;
class TDFTriggerStop;
class ReleaseQueue;

class TraceReader {
public:
    // The deepest nesting of loop statements a trace may have; what the program writes stays
    // within it.
    static constexpr int maxLoopNesting = InputLoops::maxNesting;

    explicit TraceReader(const TCFConfigList* configs);
    ~TraceReader();
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;

    // Reads one static trace file to its end; false (after an error diagnostic) when it cannot
    // be opened, or when reading it stopped before its end. The reading mode carries over from
    // one file to the next.
    bool readStaticFile(const QString& path);
    // Why the last static file was not read to its end: not opened, a read error, or a file
    // that changed while it was read; and the system's reason.
    struct FileFailure {
        bool opened = true;
        LineReader::Failure failure = LineReader::Failure::None;
        QString reason;
    };
    const FileFailure& staticFileFailure() const { return staticFailure; }
    // Names the file in later diagnostics and restarts the line count.
    void setFileName(const QString& path);
    // Handles one line, without its line end.
    void processLine(const char* begin, const char* end);
    void processLine(const QByteArray& line);
    // Handles one line as the read-ahead lexed it, of that batch (lexedline.h).
    void processLexed(const LexedLine& line, const LexedBatch& batch);

    // The accepted definition blocks, in the order of their end statements.
    const std::vector<TDFDefinitionBlock*>& blocks() const { return blocks_; }
    // Those the file named last defined (the dynamic trace, once it is read): a reader of the
    // program's output needs them before it.
    std::vector<const TDFDefinitionBlock*> blocksOfLastFile() const {
        return {blocks_.begin() + static_cast<long>(std::min(firstBlockOfFile, blocks_.size())),
                blocks_.end()};
    }
    // The trace: every object a statement appended, in reading order.
    const ChunkedList<TDFObject*>& objects() const { return objects_; }
    // Objects made by every trace read, those a new trace released included.
    std::uint64_t objectsMade() const { return releasedObjects_ + objects_.size(); }

    // Told as objects are complete and before they are released; null for none. The reader
    // tells it about every few thousand objects; announceObjects tells it about the rest.
    void setListener(TraceListener* listener);
    void announceObjects() { announce(objects_.size()); }

    // The trace streams: what it is folded into is written while it is read, whether its
    // objects are released as it goes (objectholds.h) or held to its end. A statement that
    // changes what may be written already then breaks the stream (needsWholeTrace).
    void setStreamed(bool streamed) { streamed_ = streamed; }
    bool streamed() const { return streamed_; }
    // Streaming (objectholds.h): what the run's stages hand back, released whenever the
    // listener is told of objects, and by releaseHandedBack.
    void setReleaseQueue(ReleaseQueue* releases) { releases_ = releases; }
    void releaseHandedBack();
    // A statement needed what a streamed trace no longer keeps, or changed what was written
    // already: the trace must be read again with all of it in memory. Reading may stop.
    bool needsWholeTrace() const {
        return streamBroken_ || lifelines.reachesForgotten() ||
               destructorReturns.reachesForgotten() || threads.reachesForgotten();
    }

    // Errors this reader reported (the limit counts them).
    int readerErrorCount() const { return readerErrors; }

    // A synchronisation of every lifeline took in one deleted later than the clock (which
    // went back): which lifelines such a statement takes depends on the times of deletions.
    bool synchronisationsFollowDeletionTimes() const { return synchronisationsFollowTime; }

    // The time unit the trace stated last ("TU"), null when it stated none.
    const QString& timeUnit() const { return timeUnit_; }

    // The deletion that named the return as its destructor's return, or null.
    TDFInstanceDelete* destructorDeletionOf(const TDFMessageReturn* messageReturn) const;

private:
    enum class Mode { TopLevel, DefinitionBlock };

    // Diagnostics at the current line; errors are limited to 100 per reader, and both are
    // dropped in silent mode.
    void readerError(const QString& message);
    void readerWarning(const QString& message);

    // Lexical helpers that report bad tokens as errors.
    // Inline: statements read tens of millions of numbers, nearly all of them well formed.
    bool readNumber(LineCursor& cursor, uint32_t& value) {
        const NumberStatus status = lexNumber(cursor, value);
        return status == NumberStatus::Ok ||
               (status != NumberStatus::Absent && reportNumberStatus(status));
    }
    // Reports the error a status stands for, if any; true only for a number read.
    bool reportNumberStatus(NumberStatus status);
    bool readString(LineCursor& cursor, QString& text, bool absentIsSuccess);
    // Reads a string and tells apart a missing one (false, absent true) from one without its
    // closing quote (false, absent false).
    bool readOptionalString(LineCursor& cursor, QString& text, bool& absent) {
        const StringStatus status = lexString(cursor, text, codec);
        absent = status == StringStatus::Absent;
        return status == StringStatus::Ok;
    }

    ObjectFactory* objectFactory() {
        if (!factory)
            factory = ObjectFactory::instance();
        return factory;
    }
    // Puts an object at the end of the trace; the first object after a loop start becomes its
    // first object.
    // Tells the listener of the first count objects.
    void announce(std::size_t count);
    // passed: a referent of the object whose hold the statement passes to it
    // (ObjectHolds::entered).
    void appendObject(TDFObject* object, TDFObject* passed = nullptr) {
        objects_.push_back(object);
        ObjectHolds::entered(object, passed);
        inputLoops.appended(object);
    }
    // The statement cannot be followed while streaming (needsWholeTrace).
    void breakStream() { streamBroken_ = true; }
    // Gives the object the clock, which then advances by the time step.
    void stamp(TDFObject* object) {
        object->time = clock.now;
        clock.now += clock.step;
    }
    // After each line: a statement changes the objects it appends only until it ends.
    // Announcing in batches keeps the cost of telling out of the per-line path.
    void lineDone() {
        constexpr size_t announceEvery = 4096;
        // While streaming, the last object stays with the reader, which may still read it (OT,
        // LE): announced, the stages could let go of it (a copy a loop drops) and it would go.
        if (listener && objects_.size() - announcedObjects >= announceEvery)
            announce(ObjectHolds::streaming() ? objects_.size() - 1 : objects_.size());
    }
    // Leaves silent mode with the restart warning (when silent).
    void restartAnalysis();
    void enterSilentMode();
    // Ends a trace: releases the objects; a new trace keeps the blocks, the line count and the
    // error count.
    void reset(bool newTrace);

    void dispatchTopLevel(char first, char second, LineCursor& cursor);
    void unknownOpcode();
    void dispatchDefinitionBlock(char first, char second, LineCursor& cursor);

    // Definition blocks and their selection (reader_blocks.cpp).
    void statementDB(LineCursor& cursor);
    void statementED(LineCursor& cursor);
    void statementID(LineCursor& cursor);
    void statementSO(LineCursor& cursor);
    void statementIN(LineCursor& cursor);
    void statementMS(LineCursor& cursor);
    void statementTX(LineCursor& cursor);
    void statementSI(LineCursor& cursor);
    void statementBlockST(LineCursor& cursor);
    void statementBlockLK(LineCursor& cursor);
    void statementST(LineCursor& cursor);
    void statementLK(LineCursor& cursor);
    void statementSF(LineCursor& cursor);
    void statementCS(LineCursor& cursor);
    // Shared by MS and TX: reads the number and the text and makes the database object.
    void declareMessageOrText(LineCursor& cursor, bool message);
    // Reports the error and rejects the block being defined.
    void rejectBlock(const QString& message);

    // Lifelines, messages and returns (reader_messages.cpp).
    void statementCI(LineCursor& cursor);
    void statementNI(LineCursor& cursor);
    void statementMC(LineCursor& cursor);
    void statementME(LineCursor& cursor);
    void statementMR(LineCursor& cursor);
    // What ME, MR and CI do with their arguments once lexed; ME reports a missing block
    // before it lexes them.
    bool messageBlockGiven();
    void enterMessage(uint32_t modelId, uint32_t targetId, bool completing, uint32_t callId,
                      const QString& name);
    void enterReturn(bool modelGiven, uint32_t modelId);
    void selectLifeline(bool given, uint32_t number);
    void statementDI(LineCursor& cursor);
    void statementDA(LineCursor& cursor);
    // A new lifeline enters the trace and the index.
    void enterLifeline(TDFInstance* instance);
    // NI for a live lifeline: the object that keeps what the lifeline was before.
    TDFInstanceBinding* makeBinding(TDFInstance* instance, const QString& name, bool nameAbsent);
    // The lifeline takes its static instance and the occurrence; an unnamed one its name.
    void bindLifeline(TDFInstance* instance, TDFDBInstance* dbInstance);
    TDFMessage* completeCall(int callId, int modelId);
    TDFInstance* targetLifeline(int number, bool& created);
    void attachDecorations(TDFMessage* message);

    // Notes, glyphs, actions and synchronisations (reader_decorations.cpp).
    void statementNO(LineCursor& cursor);
    void statementGL(LineCursor& cursor);
    void statementAC(LineCursor& cursor);
    void statementBA(LineCursor& cursor);
    void statementEA(LineCursor& cursor);
    void statementSA(LineCursor& cursor);
    void statementSY(LineCursor& cursor);
    // The text of AC, BA, SA and SY: a literal string, or the number of a static text of the
    // selected block (literal then null). False after the statement's error.
    enum class TextStatement { AC, BA, SA, SY };
    bool readTextArgument(LineCursor& cursor, TextStatement statement, QString& literal,
                          TDFDBText*& dbText);
    // The action of an AC, or of the EA that closes an action block: it takes the pending style
    // and link, enters the trace and is stamped.
    void makeAction(TDFDBText* dbText, TDFInstance* instance, const QString& text);
    // The synchronisation of SA or SY over instances, taking the pending style and link like
    // an action.
    TDFSynchronisation* makeSynchronisation(TDFDBText* dbText,
                                            std::unique_ptr<std::vector<TDFInstance*>> instances,
                                            const QString& text);

    // Loops, threads, time, heap, triggers and new traces (reader_loops.cpp).
    void statementLS(LineCursor& cursor);
    void statementLE(LineCursor& cursor);
    // Ignored, but for the time statistics of a loop ("OT time ...") right after its start,
    // which the loop start keeps for a fold.
    void statementOT(LineCursor& cursor);
    void statementTI(LineCursor& cursor);
    // What TI does with its arguments once lexed (name: null for none); it reports a missing
    // block or configuration before it lexes them.
    bool threadBlockGiven();
    void enterThread(uint32_t threadId, uint32_t stateId, uint32_t priority, const QString* name);
    void statementTM(LineCursor& cursor);
    void statementTS(LineCursor& cursor);
    void statementTU(LineCursor& cursor);
    void statementHS(LineCursor& cursor);
    void statementET(LineCursor& cursor);
    void statementGA(LineCursor& cursor);
    void statementGS(LineCursor& cursor);
    void statementNT(LineCursor& cursor);
    // TM, TS and HS: one number, or a high and a low word after exactly one blank.
    bool readWideNumber(LineCursor& cursor, uint64_t& value);
    void enterTriggerObject(TDFObject* object);

    ObjectFactory* factory = nullptr;
    std::vector<TDFDefinitionBlock*> blocks_; // owned
    FileFailure staticFailure;
    size_t firstBlockOfFile = 0;
    BlockNumberHash traceIds{101}; // its elements owned
    // Any since the last reset: a file of many new traces would walk every bucket at each.
    bool traceIdsGiven = false;
    ChunkedList<TDFObject*> objects_; // owned
    std::uint64_t releasedObjects_ = 0;
    TraceListener* listener = nullptr;
    ReleaseQueue* releases_ = nullptr;
    bool streamed_ = false;
    bool streamBroken_ = false;
    static constexpr int maxStreamedNewTraces = 64;
    int streamedNewTraces_ = 0;
    // The objects the listener was told about.
    size_t announcedObjects = 0;

    // What the statements of the trace leave for later ones.
    PendingDecorations pending;
    LifelineIndex lifelines;
    AsyncCalls asyncCalls;
    // Messages waiting for their return, by thread and block; loop bodies stand for their
    // iterations there. While streaming, a message is held there until nothing on the stacks
    // stands for it any more: its return took it, or every iteration of the loops it came from.
    RepeatedStacks openMessages;
    DestructorReturns destructorReturns;
    InputLoops inputLoops;
    ThreadTable threads;
    struct Clock {
        uint64_t now = 0;
        uint64_t step = 0;
    } clock;
    uint64_t currentHeapSize = 0;
    // An action block (BA ... EA) is drawn as one action, made at its outermost end.
    struct ActionBlock {
        bool open = false;
        int depth = 0;
        QString text;
        TDFDBText* dbText = nullptr;
        Held<TDFInstance> instance;
    } actionBlock;
    // At most one of each per trace.
    struct Triggers {
        Held<TDFExternalTrigger> external;
        Held<TDFTriggerStart> start;
        Held<TDFTriggerStop> stop;
    } triggers;
    Held<TDFInstance> currentInstance;
    int modelessCount = 0;

    // Definition blocks and their selection.
    Mode mode = Mode::TopLevel;
    TDFDefinitionBlock* currentBlock = nullptr;
    TDFDefinitionBlock* definingBlock = nullptr;
    TDFDBInstance* pendingSuperInstance = nullptr;
    const TCFConfigList* configs;
    TCFConfig* blockConfig = nullptr;

    // Where diagnostics point, and how many there were.
    QString currentFile;
    int lineNumber = 0;
    int readerErrors = 0;
    bool silent = false;
    int silentSince = 0;
    bool synchronisationsFollowTime = false;
    QString timeUnit_;
    // The codec a note names for its text, while the text is read.
    QTextCodec* codec = nullptr;
};
