// Loops, threads, time, heap, triggers and new traces.
//
// Loop statements that a trace already holds (one written by this program, say) are kept as
// markers around their body: a loop start waits for the first object appended after it, and
// the loop end points back to the last object before it. Nesting is tracked with two plain
// stacks, so a trace may nest loops as deep as it likes without deepening the call stack.
//
// Thread statements record the threads met and decide which one runs; messages are tagged
// with it. A thread that stops running hands the processor back to the thread of the running
// info before the one that made it run. That search is answered from the list of running
// infos in order, so a long run of thread statements that stop no one costs no scan of the
// trace's thread history.
#include "reader.h"

#include "definitions.h"
#include "factory.h"
#include "objects.h"

#include <QCoreApplication>

#include <algorithm>
#include <cassert>

namespace {

// The colours given to threads in order of first appearance: 0 to 10, then again from 0.
constexpr int threadColourCount = 11;

// The nesting counters in decimal joined by dots, as in 2.1.3.
QString joinLoopPath(const std::vector<int>& counters) {
    QString path;
    path.reserve(static_cast<qsizetype>(counters.size() * 2));
    char digits[16];
    for (size_t i = 0; i < counters.size(); ++i) {
        if (i)
            path.append(QLatin1Char('.'));
        int length = 0;
        unsigned value = static_cast<unsigned>(counters[i]);
        do {
            digits[length++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value);
        while (length)
            path.append(QLatin1Char(digits[--length]));
    }
    return path;
}

} // namespace

void TraceReader::statementLS(LineCursor& cursor) {
    uint32_t iterations;
    if (!readNumber(cursor, iterations)) {
        readerError(
            QCoreApplication::translate("Error", "missing iteration into loop start statement."));
        return;
    }
    // Every loop start keeps its nesting path, whose length grows with the depth: deeper
    // nesting would make the trace's memory grow with the square of the depth.
    if (openLoops.size() >= static_cast<size_t>(maxLoopNesting)) {
        readerError(QCoreApplication::translate(
                        "Error", "loop statements nested deeper than %1 levels", "%1 is a number")
                        .arg(maxLoopNesting));
        // Its loop end then closes nothing.
        ++refusedLoopStarts;
        return;
    }
    const QString path = joinLoopPath(loopPathStack);
    const int number = loopsRead++;
    const QString name = currentBlock && currentBlock->config
                             ? currentBlock->config->loopName(number, path, iterations)
                             : QString();
    loopPathStack.push_back(1);

    TDFLoopStart* start = objectFactory()->createLoopStart();
    start->iterations = iterations;
    start->instance = currentInstance;
    start->setText(name);
    start->loopNumber = number;
    start->loopPath = path;
    takePendingStyleAndLink(start);
    // Appended before it joins loopStartList: a loop start right after another is the first
    // object of the outer one.
    appendObject(start);
    loopStartList.push_back(start);
    openLoops.push_back(start);
    openMessages.loopStarted();
    if (firstLoopObject == SIZE_MAX)
        firstLoopObject = objects_.size();
    unnamedReturns.loopStarted();
    stamp(start);
    loopFirstPending = true;
}

void TraceReader::statementLE(LineCursor&) {
    if (refusedLoopStarts > 0) {
        --refusedLoopStarts;
        return;
    }
    if (openLoops.empty()) {
        readerError(
            QCoreApplication::translate("Error", "can't found loop start for this end loop."));
        return;
    }
    TDFLoopStart* start = openLoops.back();
    openLoops.pop_back();
    switch (openMessages.loopEnded(start->iterations)) {
    case RepeatedStacks::Repetition::Done:
        break;
    case RepeatedStacks::Repetition::Short:
        readerError(
            QCoreApplication::translate("Error", "can't found corresponding message for return."));
        break;
    case RepeatedStacks::Repetition::TooLong:
        readerError(QCoreApplication::translate(
                        "Error",
                        "the returns of a loop of %1 iterations, plain and naming their model, "
                        "are too many to follow",
                        "%1 is a number")
                        .arg(start->iterations));
        break;
    }
    // A deletion finding no return of its model names none, in later iterations too.
    unnamedReturns.loopEnded(start->iterations);

    TDFLoopEnd* end = objectFactory()->createLoopEnd();
    end->instance = currentInstance;
    takePendingStyleAndLink(end);
    end->loopStart = start;
    start->loopEnd = end;
    // The loop start is in the trace, so there is an object before the end.
    end->lastObject = objects_.back();
    stamp(end);
    // For an empty loop the start still waits for its first object: the end becomes it.
    appendObject(end);

    assert(loopPathStack.size() >= 2 && "every open loop pushed a counter");
    loopPathStack.pop_back();
    ++loopPathStack.back();
}

TDFThread* TraceReader::threadById(int threadId) {
    auto found = threadsById.find(threadId);
    if (found != threadsById.end())
        return found->second;
    TDFThread* thread = objectFactory()->createThread();
    thread->threadId = threadId;
    thread->colour = nextThreadColour;
    threadList.emplace_back(thread);
    threadsById.emplace(threadId, thread);
    nextThreadColour = (nextThreadColour + 1) % threadColourCount;
    return thread;
}

void TraceReader::statementTI(LineCursor& cursor) {
    if (!currentBlock) {
        readerError(QCoreApplication::translate("Error", "no current definition block defined"));
        return;
    }
    if (!currentBlock->config) {
        readerError(QCoreApplication::translate("Error", "no tcf defined in current definition"));
        return;
    }
    uint32_t threadId;
    if (!readNumber(cursor, threadId)) {
        readerError(QCoreApplication::translate("Error", "wrong Thread id format"));
        return;
    }
    skipBlanks(cursor);
    uint32_t stateId;
    if (!readNumber(cursor, stateId)) {
        readerError(QCoreApplication::translate("Error", "wrong Thread state id format"));
        return;
    }
    skipBlanks(cursor);
    uint32_t priority;
    if (!readNumber(cursor, priority)) {
        readerError(QCoreApplication::translate("Error", "wrong Thread priority format"));
        return;
    }
    skipBlanks(cursor);
    // A string without its closing quote is no name.
    QString name;
    bool absent;
    const bool named = readOptionalString(cursor, name, absent);

    TCFThreadState* state = currentBlock->config->findThreadState(static_cast<int>(stateId));
    if (!state) {
        readerError(QCoreApplication::translate("Error", "can't retrieve thread model"));
        return;
    }

    TDFThreadInfo* info = objectFactory()->createThreadInfo();
    info->thread = threadById(static_cast<int>(threadId));
    info->block = currentBlock;
    if (named)
        info->setText(name);
    info->stateId = static_cast<int>(stateId);
    info->priority = static_cast<int>(priority);
    info->threadState = state;
    stamp(info);
    const long position = static_cast<long>(threadInfoList.size());
    threadInfoList.push_back(info);
    appendObject(info);

    if (stateId == 1) {
        runningInfos.push_back(position);
        runningThreadInfo = position;
        currentThread = info->thread;
        return;
    }
    if (runningThreadInfo < 0) {
        currentThread = nullptr;
        return;
    }
    // Going from the running info towards older ones, then on from the newest, the first
    // info with state 1 is the one before it in runningInfos, or else the newest (which may
    // be the running info itself).
    auto running = std::lower_bound(runningInfos.begin(), runningInfos.end(), runningThreadInfo);
    assert(running != runningInfos.end() && *running == runningThreadInfo &&
           "the running info has state 1");
    runningThreadInfo = running != runningInfos.begin() ? *(running - 1) : runningInfos.back();
    currentThread = threadInfoList[static_cast<size_t>(runningThreadInfo)]->thread;
}

bool TraceReader::readWideNumber(LineCursor& cursor, uint64_t& value) {
    uint32_t first;
    if (!readNumber(cursor, first))
        return false;
    // The first number consumed its one blank: a second blank leaves the low word absent.
    uint32_t second;
    if (readNumber(cursor, second)) {
        value = static_cast<uint64_t>(first) << 32 | second;
        return true;
    }
    value = first;
    return true;
}

void TraceReader::statementTM(LineCursor& cursor) {
    if (!readWideNumber(cursor, clock))
        readerError(QCoreApplication::translate("Error", "can't read time."));
}

void TraceReader::statementTS(LineCursor& cursor) {
    if (!readWideNumber(cursor, timeStep))
        readerError(QCoreApplication::translate("Error", "can't read time step."));
}

void TraceReader::statementTU(LineCursor& cursor) {
    // The unit is only checked for being there.
    QString unit;
    if (!readString(cursor, unit, false))
        readerError(QCoreApplication::translate("Error", "Can't read time unit."));
}

void TraceReader::statementHS(LineCursor& cursor) {
    if (!readWideNumber(cursor, currentHeapSize))
        readerError(QCoreApplication::translate("Error", "can't read heap size."));
}

void TraceReader::statementET(LineCursor&) {
    if (externalTrigger) {
        readerError(QCoreApplication::translate("Error", "ET opcode already seen in traces"));
        return;
    }
    externalTrigger = objectFactory()->createExternalTrigger();
    stamp(externalTrigger);
    discardPendingDecorations();
    // The pending link is left for the next statement that takes one.
    pendingStyle = nullptr;
    appendObject(externalTrigger);
}

void TraceReader::statementGA(LineCursor&) {
    if (!externalTrigger) {
        readerError(QCoreApplication::translate(
            "Error", "GA opcode cannot be used: not in external trigger mode (ET)"));
        return;
    }
    if (triggerStart) {
        readerError(QCoreApplication::translate("Error", "GA opcode already seen in traces"));
        return;
    }
    triggerStart = objectFactory()->createTriggerStart();
    stamp(triggerStart);
    triggerStart->instance = currentInstance;
    discardPendingDecorations();
    pendingStyle = nullptr;
    appendObject(triggerStart);
}

void TraceReader::statementGS(LineCursor&) {
    if (!externalTrigger) {
        readerError(QCoreApplication::translate(
            "Error", "GS opcode cannot be used: not in external trigger mode (ET)"));
        return;
    }
    if (triggerStop) {
        readerError(QCoreApplication::translate("Error", "GS opcode already seen in traces"));
        return;
    }
    if (!triggerStart) {
        readerError(QCoreApplication::translate("Error", "GS opcode cannot be used prior GA one"));
        return;
    }
    triggerStop = objectFactory()->createTriggerStop();
    stamp(triggerStop);
    triggerStop->instance = currentInstance;
    discardPendingDecorations();
    pendingStyle = nullptr;
    appendObject(triggerStop);
}

void TraceReader::statementNT(LineCursor&) {
    reset(true);
    // Not stamped: the clock starts again at 0 with the new trace.
    TDFNewTrace* start = objectFactory()->createNewTrace();
    TDFNewTrace::Carried& carried = start->carried;
    carried.runningThread = currentThread;
    carried.nextThreadColour = nextThreadColour;
    carried.modelessCount = modelessCount;
    for (const TDFDefinitionBlock* block : blocks_) {
        if (!carried.block)
            carried.block = block;
        for (const TDFDBInstance* instance : block->instances) {
            if (instance->occurrences > 0)
                carried.occurrences.emplace_back(instance, instance->occurrences);
        }
        if (!carried.anyModel) {
            for (const TDFDBMessage* model : block->messages) {
                carried.anyModel = model;
                break;
            }
        }
        if (carried.idleState < 0 && block->config) {
            for (const auto& state : block->config->threadStates) {
                if (state->id != 1) {
                    carried.idleState = state->id;
                    break;
                }
            }
        }
    }
    appendObject(start);
}
