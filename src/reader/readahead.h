// The lines of a dynamic trace, read and lexed on a thread of their own ahead of the reader.
//
// Reading the file (and decoding it), finding its lines and lexing the statements of most of
// them took about a third of the reader's thread, which is the critical path of a run: here
// they run beside it, a batch of lines ahead (lexedline.h). Only a few batches are ever held,
// and they are used again, so a trace of any length takes the same memory.
#pragma once

#include "lexedline.h"
#include "spinningcondition.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LineReader;

class ReadAhead {
public:
    // Reads the lines of the opened reader on a thread of its own, which alone touches the
    // reader until next() gave null. Throws std::system_error when the system gives no thread.
    explicit ReadAhead(LineReader& lines);
    // Stops the thread where it is.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next lines, valid until the next call; null at the end of the lines, after which the
    // line reader tells how the reading ended. Rethrows what failed on the thread.
    const LexedBatch* next();

private:
    void run();
    void read();

    LineReader& lines_;
    std::mutex mutex_;
    SpinningCondition changed_;
    std::deque<std::unique_ptr<LexedBatch>> full_;
    std::vector<std::unique_ptr<LexedBatch>> free_;
    bool ended_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    // The batch the reader has.
    std::unique_ptr<LexedBatch> current_;
    std::thread thread_;
};
