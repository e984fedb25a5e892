// The reader core: lines, dispatch, diagnostics, and the steps that statements share.
//
// A line is handled without building any text from it: the opcode is two bytes, numbers are
// read from the bytes, and only string tokens are decoded. The dispatch depends on the reading
// mode: an action block ignores everything but its own statements, a rejected definition block
// everything up to its end, and each of the other modes has its table of statements.
#include "reader.h"

#include "definitions.h"
#include "diagnostics.h"
#include "factory.h"
#include "linereader.h"
#include "objects.h"
#include "releasequeue.h"
#include "textobjects.h"
#include "thread.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Reported errors count towards it, warnings do not; once it is passed, both are dropped.
constexpr int errorLimit = 100;

} // namespace

TraceReader::TraceReader(const TCFConfigList* configs) : configs(configs) {
    // Streaming, the list's chunks are made again where released ones were.
    objects_.setWritingAhead(ObjectHolds::streaming());
}

TraceReader::~TraceReader() {
    reset(false);
}

bool TraceReader::readStaticFile(const QString& path) {
    LineReader reader;
    staticFailure = FileFailure();
    if (!reader.open(path)) {
        // Reported directly, not through readerError: silent mode and the error limit cannot
        // suppress it, and it does not add to readerErrorCount.
        reportError(QCoreApplication::translate("Load TDF", "Can't open file \"%1\"").arg(path),
                    QString(), 0, 0);
        staticFailure.opened = false;
        staticFailure.reason = reader.errorString();
        return false;
    }
    setFileName(path);
    const char* begin;
    const char* end;
    while (reader.next(begin, end))
        processLine(begin, end);
    // The loop ends alike at the end of the file and at a read error, and only failure() tells
    // which. Lines read before an error have taken effect by then.
    staticFailure.failure = reader.failure();
    staticFailure.reason = reader.errorString();
    return staticFailure.failure == LineReader::Failure::None;
}

void TraceReader::setFileName(const QString& path) {
    currentFile = path;
    lineNumber = 0;
    // Blocks accepted from here on belong to the file just named: with 3 blocks in the list, its
    // first one gets index 3, where blocksOfLastFile starts.
    firstBlockOfFile = blocks_.size();
}

void TraceReader::processLine(const QByteArray& line) {
    processLine(line.constData(), line.constData() + line.size());
}

void TraceReader::setListener(TraceListener* newListener) {
    listener = newListener;
    announcedObjects = 0;
}

// count is a total from the start of the list, not the number of new objects. While streaming, the
// listener first learns of the complete objects, then of those let go, and the list is released
// only up to what the listener says it has taken.
void TraceReader::announce(std::size_t count) {
    if (!listener)
        return;
    listener->objectsComplete(objects_, count);
    announcedObjects = count;
    if (!ObjectHolds::streaming())
        return;
    if (!destructorReturns.letGo().empty())
        listener->objectsLetGo(destructorReturns.letGo());
    if (!openMessages.letGo().empty())
        listener->objectsLetGo(openMessages.letGo());
    releaseHandedBack();
    // What the listener took from the list it never reads there again, nor does the reader.
    objects_.releaseBefore(listener->objectsTaken());
}

void TraceReader::releaseHandedBack() {
    if (releases_)
        releases_->apply();
}

void TraceReader::processLine(const char* begin, const char* end) {
    ++lineNumber;
    if (begin == end)
        return;
    const char first = *begin;
    // A line of one character gets a null second byte, which matches none of the opcodes, and its
    // cursor starts at the end instead of beyond it. In "ME 5" the cursor passes the opcode and
    // the blank and stops at the 5.
    const char second = end - begin > 1 ? begin[1] : '\0';
    LineCursor cursor{begin + (end - begin > 1 ? 2 : 1), end};
    skipBlanks(cursor);

    // Tested before the mode: DB is not heeded in an open action block, so a definition block
    // cannot start inside one. BA is heeded, because action blocks nest.
    if (actionBlock.open) {
        if (first == 'B' && second == 'A')
            statementBA(cursor);
        else if (first == 'E' && second == 'A')
            statementEA(cursor);
    } else if (mode == Mode::DefinitionBlock) {
        if (definingBlock && definingBlock->valid)
            dispatchDefinitionBlock(first, second, cursor);
        else if (first == 'E' && second == 'D')
            statementED(cursor);
    } else {
        dispatchTopLevel(first, second, cursor);
    }
    lineDone();
}

// Lines lexed ahead go straight to the enter steps that the statement handlers share. A check that
// a handler makes before its lexing must therefore be made here too, as messageBlockGiven and
// threadBlockGiven are.
void TraceReader::processLexed(const LexedLine& line, const LexedBatch& batch) {
    if (line.form == LexedLine::Form::Text)
        return processLine(batch.begin(line), batch.end(line));
    // Inside an action block or a definition block, the statement's arguments are not read.
    if (actionBlock.open || mode == Mode::DefinitionBlock) {
        const char* opcode = line.opcode();
        return processLine(opcode, opcode + 2);
    }
    // Counted only here: processLine counts the lines passed on above, which would count twice if
    // this stood earlier.
    ++lineNumber;
    switch (line.form) {
    case LexedLine::Form::Time:
        clock.now = line.wide();
        break;
    case LexedLine::Form::Message:
        // Without a block the message is dropped. line.given tells a call number of 0 from none,
        // since 0 is passed in both cases.
        if (messageBlockGiven())
            enterMessage(line.first, line.second, line.given, line.given ? line.third : 0,
                         QString());
        break;
    case LexedLine::Form::Return:
        enterReturn(line.given, line.given ? line.first : 0);
        break;
    case LexedLine::Form::Thread:
        if (threadBlockGiven())
            enterThread(line.first, line.second, line.third, nullptr);
        break;
    case LexedLine::Form::CurrentLifeline:
        selectLifeline(line.given, line.first);
        break;
    case LexedLine::Form::Text:
        break;
    }
    lineDone();
}

void TraceReader::dispatchDefinitionBlock(char first, char second, LineCursor& cursor) {
    switch (opcodeOf(first, second)) {
    case opcodeOf('I', 'D'):
        return statementID(cursor);
    case opcodeOf('S', 'O'):
        return statementSO(cursor);
    case opcodeOf('I', 'N'):
        return statementIN(cursor);
    case opcodeOf('M', 'S'):
        return statementMS(cursor);
    case opcodeOf('T', 'X'):
        return statementTX(cursor);
    case opcodeOf('S', 'I'):
        return statementSI(cursor);
    case opcodeOf('L', 'K'):
        return statementBlockLK(cursor);
    case opcodeOf('S', 'T'):
        return statementBlockST(cursor);
    case opcodeOf('E', 'D'):
        return statementED(cursor);
    case opcodeOf('C', 'A'):
    case opcodeOf('C', 'B'):
    case opcodeOf('C', 'C'):
    case opcodeOf('O', 'T'):
    case opcodeOf('Q', 'A'):
    case opcodeOf('S', 'C'):
    case opcodeOf('U', 'S'):
        return;
    default:
        // Only reported: the block stays valid, so its following statements are still read.
        readerError(QCoreApplication::translate("Error", "unknown opcode in TSF file"));
    }
}

void TraceReader::dispatchTopLevel(char first, char second, LineCursor& cursor) {
    switch (opcodeOf(first, second)) {
    // The most frequent statements of real traces first.
    case opcodeOf('M', 'E'):
        return statementME(cursor);
    case opcodeOf('M', 'R'):
        return statementMR(cursor);
    case opcodeOf('T', 'M'):
        return statementTM(cursor);
    case opcodeOf('M', 'C'):
        return statementMC(cursor);
    case opcodeOf('C', 'I'):
        return statementCI(cursor);
    case opcodeOf('N', 'I'):
        return statementNI(cursor);
    case opcodeOf('D', 'I'):
        return statementDI(cursor);
    case opcodeOf('D', 'A'):
        return statementDA(cursor);
    case opcodeOf('A', 'C'):
        return statementAC(cursor);
    case opcodeOf('B', 'A'):
        return statementBA(cursor);
    case opcodeOf('N', 'O'):
        return statementNO(cursor);
    case opcodeOf('G', 'L'):
        return statementGL(cursor);
    case opcodeOf('S', 'A'):
        return statementSA(cursor);
    case opcodeOf('S', 'Y'):
        return statementSY(cursor);
    case opcodeOf('C', 'S'):
        return statementCS(cursor);
    case opcodeOf('S', 'F'):
        return statementSF(cursor);
    case opcodeOf('D', 'B'):
        return statementDB(cursor);
    case opcodeOf('S', 'T'):
        return statementST(cursor);
    case opcodeOf('L', 'K'):
        return statementLK(cursor);
    case opcodeOf('L', 'S'):
        return statementLS(cursor);
    case opcodeOf('L', 'E'):
        return statementLE(cursor);
    case opcodeOf('T', 'I'):
        return statementTI(cursor);
    case opcodeOf('T', 'S'):
        return statementTS(cursor);
    case opcodeOf('T', 'U'):
        return statementTU(cursor);
    case opcodeOf('H', 'S'):
        return statementHS(cursor);
    case opcodeOf('E', 'T'):
        return statementET(cursor);
    case opcodeOf('G', 'A'):
        return statementGA(cursor);
    case opcodeOf('G', 'S'):
        return statementGS(cursor);
    case opcodeOf('N', 'T'):
        return statementNT(cursor);
    case opcodeOf('O', 'T'):
        return statementOT(cursor);
    case opcodeOf('U', 'S'):
        return;
    case opcodeOf('t', 'd'):
        // Written by some tracers: "tdp" followed by anything.
        if (cursor.end - cursor.pos >= 2 && cursor.pos[0] == 'p' && isBlank(cursor.pos[1]))
            return;
        // Reached by "tdp" with nothing after it and by "tdpx", which both lack the blank after
        // the p: they are reported as unknown, while "tdp x" is passed over.
        break;
    default:
        break;
    }
    unknownOpcode();
}

// Out of line: the text it builds would give the dispatch a frame at every line.
__attribute__((noinline, cold)) void TraceReader::unknownOpcode() {
    readerError(QCoreApplication::translate("Error", "unknown opcode or unexpected opcode"));
}

void TraceReader::readerError(const QString& message) {
    if (readerErrors > errorLimit || silent)
        return;
    // With 100 errors counted, the next one gives way to the notice, whatever it was. Counting the
    // notice makes 101, which the test above then stops.
    const QString text = readerErrors == errorLimit
                             ? QCoreApplication::translate(
                                   "Error", "error limit reached, continue to parsing silently.\n")
                             : message;
    reportError(text, currentFile.isNull() ? QStringLiteral("<tdf>") : currentFile, lineNumber, 0);
    ++readerErrors;
}

void TraceReader::readerWarning(const QString& message) {
    if (readerErrors > errorLimit || silent)
        return;
    reportWarning(message, currentFile.isNull() ? QStringLiteral("<tdf>") : currentFile, lineNumber,
                  0);
}

bool TraceReader::reportNumberStatus(NumberStatus status) {
    switch (status) {
    case NumberStatus::Ok:
        return true;
    // Quiet, since a number may be optional: the statement decides whether its absence is an
    // error.
    case NumberStatus::Absent:
        return false;
    case NumberStatus::Overflow:
        readerError(QCoreApplication::translate("Error", "number overflow"));
        return false;
    case NumberStatus::BadNumber:
        readerError(QCoreApplication::translate("Error", "bad number"));
        return false;
    case NumberStatus::HexNotTerminated:
        readerError(
            QCoreApplication::translate("Error", "hexadecimal number must be terminated by 'h'"));
        return false;
    case NumberStatus::Overflow32:
        readerError(QCoreApplication::translate("Error", "32 bits number overflow"));
        return false;
    }
    return false;
}

bool TraceReader::readString(LineCursor& cursor, QString& text, bool absentIsSuccess) {
    // No diagnostic comes from here. With absentIsSuccess false, a missing string and one without
    // its closing quote both give false; readOptionalString tells them apart.
    switch (lexString(cursor, text, codec)) {
    case StringStatus::Ok:
        return true;
    case StringStatus::Absent:
        return absentIsSuccess;
    case StringStatus::Unterminated:
        return false;
    }
    return false;
}

void TraceReader::enterSilentMode() {
    silent = true;
    silentSince = lineNumber;
}

void TraceReader::restartAnalysis() {
    if (!silent)
        return;
    silent = false;
    readerWarning(QCoreApplication::translate(
                      "Warning",
                      "due to previous error, restart analyzing at this line (%1 lines skipped)",
                      "%1 is the number of line skipped")
                      .arg(lineNumber - silentSince));
}

void TraceReader::reset(bool newTrace) {
    if (traceIdsGiven) {
        for (BlockNumber* traceId : traceIds)
            delete traceId;
        traceIds.clear();
        traceIdsGiven = false;
    }

    // Before the objects go: the messages never completed are in no list.
    asyncCalls.clear();
    // The listener hears of the release before the objects are deleted below, while it can still
    // read them.
    if (listener && newTrace) {
        // A streamed trace is written to its end first: the listener has every object.
        if (streamed_)
            announceObjects();
        listener->objectsReleasing();
    }
    announcedObjects = 0;
    // Added before the list is cleared, so that objectsMade keeps its total: 5000 objects released
    // here and 200 made since give 5200.
    if (newTrace)
        releasedObjects_ += objects_.size();
    // A streamed trace's objects go with their last holds.
    if (!ObjectHolds::streaming())
        for (TDFObject* object : objects_)
            delete object;
    objects_.clear();

    // A new trace goes on using the blocks, so they are freed only without one. The search keeps a
    // block that is both definingBlock and in blocks_ from being deleted twice, here and with the
    // list.
    if (!newTrace) {
        // A block still being defined (or one rejected but not ended) is in no list.
        if (definingBlock &&
            std::find(blocks_.begin(), blocks_.end(), definingBlock) == blocks_.end())
            delete definingBlock;
        definingBlock = nullptr;
        for (TDFDefinitionBlock* block : blocks_)
            delete block;
        blocks_.clear();
    }

    // A note or glyph still pending is owned by this record and not by the list, so the loop over
    // the objects did not delete it.
    pending.clear();
    // These records refer to objects of the ended trace, which a statement of the next one must
    // not find by number or on a stack.
    lifelines.clear();
    openMessages.clear();
    destructorReturns.clear();
    inputLoops.clear();
    threads.startTrace();
    clock = Clock();
    currentHeapSize = 0;
    actionBlock = ActionBlock();
    triggers = Triggers();
    currentInstance = nullptr;
    // The blocks stay in the list, but none stays selected: the selection does not carry over to
    // the next trace.
    currentBlock = nullptr;
    mode = Mode::TopLevel;
    silent = false;
    silentSince = 0;
    synchronisationsFollowTime = false;

    // Traces that follow each other in one file share its line numbers, and the error limit holds
    // for all of them together. streamBroken_ is not reset here, so a broken stream stays broken
    // through a new trace.
    if (!newTrace) {
        readerErrors = 0;
        lineNumber = 0;
    }
}
