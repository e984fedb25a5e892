// The threads of a trace and which of them runs.
//
// Threads are met in thread statements and take colours in order of first appearance. A
// statement with state 1 makes its thread run; any other state hands the processor back to
// the thread of the running statement before the one that made the current thread run (or,
// before the first, to the newest). Only the running statements can be handed back to, so
// only their threads are kept, in order: a statement is one step along that list, whatever
// the trace's thread history. The running thread and the colour count carry over to a new
// trace.
//
// A trace that switches threads at every call has a running statement at every other line.
// While streaming through memory (objectholds.h), only the last keptRunning of them stay: to
// hand back further takes as many statements that run nothing in a row, and one that would
// says so through reachesForgotten, for the run to read the trace again held whole.
#pragma once

#include "chunkedlist.h"
#include "numbermap.h"
#include "thread.h"

#include <cstddef>
#include <memory>
#include <vector>

class ObjectFactory;
class TDFThreadInfo;

class ThreadTable {
public:
    static constexpr std::size_t keptRunning = 65536;

    // The thread with that number; a new one takes the next colour. Inline: a trace that
    // switches threads at every call asks at every other statement.
    TDFThread* find(int threadId, ObjectFactory& factory) {
        TDFThread* thread = byNumber_.find(threadId);
        return thread ? thread : add(threadId, factory);
    }
    // A thread statement of the trace: it decides which thread runs.
    void record(TDFThreadInfo* info);
    // The thread messages are tagged with; null before any runs.
    TDFThread* running() const { return running_; }
    int nextColour() const { return nextColour_; }

    // A new trace: its threads are new, the running thread and the colours go on.
    void startTrace();

    bool reachesForgotten() const { return reachesForgotten_; }

private:
    std::vector<std::unique_ptr<TDFThread>> threads_;
    // Threads of earlier traces, kept since the running thread may still be one.
    std::vector<std::unique_ptr<TDFThread>> retired_;
    TDFThread* add(int threadId, ObjectFactory& factory);

    NumberMap<TDFThread> byNumber_;
    // The threads of the statements with state 1, oldest first: one for every other thread
    // statement of a trace that switches at every call, in chunks so that growing copies none.
    ChunkedList<TDFThread*, 4096> runningStatements_;
    // Index in runningStatements_ of the statement that made the running thread run; -1 for
    // none.
    long runningStatement_ = -1;
    TDFThread* running_ = nullptr;
    int nextColour_ = 0;
    bool reachesForgotten_ = false;
};
