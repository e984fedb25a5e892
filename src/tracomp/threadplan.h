// How a run spends the threads it may use.
//
// A folding run keeps up to five threads busy while it reads (the reader, the lines read ahead
// of it, the keys, the fold, the page faults ahead of the reader) and up to five while it
// writes (the run's and four that write ranges ahead). A bound on the threads working at once
// gives up the helpers in the order they help least: the page faults first, then the reading
// ahead, then the fold beside the reading (whose two threads go together; with one thread to
// spare, the reading ahead takes it), then the writers one by one. No helper changes a byte of
// the output.
#pragma once

struct ThreadPlan {
    // The keys and the fold follow the reader on two threads of their own.
    bool foldBesideReading = true;
    // A thread takes the page faults of fresh object memory ahead of the reader.
    bool prefault = true;
    // A thread reads and lexes the lines of the dynamic trace ahead of the reader.
    bool readAhead = true;
    // Threads that write ranges ahead, as writeInRanges takes them: 0 chooses, fewer than 2
    // write on the run's thread alone.
    unsigned writers = 0;
};

// limit: the threads that may work at once, 1 or more; 0 for no bound.
ThreadPlan planThreads(int limit);
