// A thread of the traced program, one per thread number met in the trace.
//
// A plain record: thread statements name it and messages point to it to tell which thread was
// running. The reader owns the records and releases them only with itself, since the running
// thread may outlive a new trace.
#pragma once

#include <QString>

struct TDFThread {
    // Null until a thread statement names the thread.
    QString name;
    int threadId = 0;
    // Drawing colour, 0 to 10, given in order of first appearance.
    int colour = 0;
};
