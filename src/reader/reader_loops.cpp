// Loops, threads, time, heap, triggers and new traces.
//
// Loop statements that a trace already holds (one written by this program, say) are kept as
// markers around their body (inputloops.h); at a loop end the stacks of open messages and
// destructor returns make the body's other iterations. Thread statements record the threads
// met and decide which one runs (threadtable.h); messages are tagged with it.
#include "reader.h"

#include "definitions.h"
#include "factory.h"
#include "objects.h"

#include <QCoreApplication>

#include <cstring>

void TraceReader::statementLS(LineCursor& cursor) {
    uint32_t iterations;
    if (!readNumber(cursor, iterations)) {
        readerError(
            QCoreApplication::translate("Error", "missing iteration into loop start statement."));
        return;
    }
    if (inputLoops.full()) {
        readerError(QCoreApplication::translate(
                        "Error", "loop statements nested deeper than %1 levels", "%1 is a number")
                        .arg(maxLoopNesting));
        inputLoops.refuse();
        return;
    }
    const QString path = inputLoops.nextPath();
    const int number = inputLoops.nextNumber();
    const QString name = currentBlock && currentBlock->config
                             ? currentBlock->config->loopName(number, path, iterations)
                             : QString();

    TDFLoopStart* start = objectFactory()->createLoopStart();
    start->iterations = iterations;
    start->instance = currentInstance;
    start->setText(name);
    start->loopNumber = number;
    start->loopPath = path;
    pending.moveStyleAndLinkTo(start);
    // Appended before it opens: a loop start right after another is the first object of the
    // outer one.
    appendObject(start);
    inputLoops.open(start);
    openMessages.loopStarted();
    destructorReturns.loopStarted(objects_.size());
    stamp(start);
}

void TraceReader::statementOT(LineCursor& cursor) {
    static constexpr char keyword[] = "time ";
    constexpr std::ptrdiff_t length = sizeof keyword - 1;
    if (objects_.size() == 0 || cursor.end - cursor.pos < length ||
        std::memcmp(cursor.pos, keyword, length) != 0)
        return;
    TDFObject* last = objects_.back();
    if (last->kind != ObjectKind::LoopStart)
        return;
    auto* start = static_cast<TDFLoopStart*>(last);
    // Read by a fold only once the loop's end has come.
    if (start->times.isNull())
        start->times =
            QByteArray(cursor.pos + length, static_cast<int>(cursor.end - cursor.pos - length));
}

void TraceReader::statementLE(LineCursor&) {
    bool refused;
    TDFLoopStart* start = inputLoops.close(refused);
    if (refused)
        return;
    if (!start) {
        readerError(
            QCoreApplication::translate("Error", "can't found loop start for this end loop."));
        return;
    }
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
    destructorReturns.loopEnded(start->iterations);

    TDFLoopEnd* end = objectFactory()->createLoopEnd();
    end->instance = currentInstance;
    pending.moveStyleAndLinkTo(end);
    end->loopStart = start;
    start->loopEnd = end;
    // The loop start is in the trace, so there is an object before the end.
    end->lastObject = objects_.back();
    stamp(end);
    // For an empty loop the start still waits for its first object: the end becomes it.
    appendObject(end);
    ObjectHolds::release(start);
}

bool TraceReader::threadBlockGiven() {
    if (!currentBlock) {
        readerError(QCoreApplication::translate("Error", "no current definition block defined"));
        return false;
    }
    if (!currentBlock->config) {
        readerError(QCoreApplication::translate("Error", "no tcf defined in current definition"));
        return false;
    }
    return true;
}

void TraceReader::statementTI(LineCursor& cursor) {
    if (!threadBlockGiven())
        return;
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
    enterThread(threadId, stateId, priority, named ? &name : nullptr);
}

void TraceReader::enterThread(uint32_t threadId, uint32_t stateId, uint32_t priority,
                              const QString* name) {
    TCFThreadState* state = currentBlock->config->findThreadState(static_cast<int>(stateId));
    if (!state) {
        readerError(QCoreApplication::translate("Error", "can't retrieve thread model"));
        return;
    }

    TDFThreadInfo* info = objectFactory()->createThreadInfo();
    info->thread = threads.find(static_cast<int>(threadId), *objectFactory());
    info->block = currentBlock;
    if (name)
        info->setText(*name);
    info->stateId = static_cast<int>(stateId);
    info->priority = static_cast<int>(priority);
    info->threadState = state;
    stamp(info);
    appendObject(info);
    threads.record(info);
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
    if (!readWideNumber(cursor, clock.now))
        readerError(QCoreApplication::translate("Error", "can't read time."));
}

void TraceReader::statementTS(LineCursor& cursor) {
    if (!readWideNumber(cursor, clock.step))
        readerError(QCoreApplication::translate("Error", "can't read time step."));
}

void TraceReader::statementTU(LineCursor& cursor) {
    // The unit changes nothing in the reading; an output that keeps the clock states it.
    QString unit;
    if (!readString(cursor, unit, false)) {
        readerError(QCoreApplication::translate("Error", "Can't read time unit."));
        return;
    }
    timeUnit_ = unit;
}

void TraceReader::statementHS(LineCursor& cursor) {
    if (!readWideNumber(cursor, currentHeapSize))
        readerError(QCoreApplication::translate("Error", "can't read heap size."));
}

void TraceReader::statementET(LineCursor&) {
    if (triggers.external) {
        readerError(QCoreApplication::translate("Error", "ET opcode already seen in traces"));
        return;
    }
    triggers.external = objectFactory()->createExternalTrigger();
    enterTriggerObject(triggers.external);
}

// A trigger object discards the pending note and glyph and the style; the pending link is
// left for the next statement that takes one.
void TraceReader::enterTriggerObject(TDFObject* object) {
    stamp(object);
    pending.discardNoteAndGlyph();
    pending.setStyle(nullptr);
    appendObject(object);
}

void TraceReader::statementGA(LineCursor&) {
    if (!triggers.external) {
        readerError(QCoreApplication::translate(
            "Error", "GA opcode cannot be used: not in external trigger mode (ET)"));
        return;
    }
    if (triggers.start) {
        readerError(QCoreApplication::translate("Error", "GA opcode already seen in traces"));
        return;
    }
    triggers.start = objectFactory()->createTriggerStart();
    triggers.start->instance = currentInstance;
    enterTriggerObject(triggers.start);
}

void TraceReader::statementGS(LineCursor&) {
    if (!triggers.external) {
        readerError(QCoreApplication::translate(
            "Error", "GS opcode cannot be used: not in external trigger mode (ET)"));
        return;
    }
    if (triggers.stop) {
        readerError(QCoreApplication::translate("Error", "GS opcode already seen in traces"));
        return;
    }
    if (!triggers.start) {
        readerError(QCoreApplication::translate("Error", "GS opcode cannot be used prior GA one"));
        return;
    }
    triggers.stop = objectFactory()->createTriggerStop();
    triggers.stop->instance = currentInstance;
    enterTriggerObject(triggers.stop);
}

void TraceReader::statementNT(LineCursor&) {
    // A streamed run starts its stages over at each new trace; for a file of very many, reading
    // it again held in memory costs less.
    if (streamed_ && ++streamedNewTraces_ > maxStreamedNewTraces) {
        breakStream();
        return;
    }
    reset(true);
    // Not stamped: the clock starts again at 0 with the new trace.
    TDFNewTrace* start = objectFactory()->createNewTrace();
    TDFNewTrace::Carried& carried = start->carried;
    carried.runningThread = threads.running();
    carried.nextThreadColour = threads.nextColour();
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
