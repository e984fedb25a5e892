#include "spinningcondition.h"

#include <sched.h>

bool SpinningCondition::processorsToSpare() {
    // A folding run keeps up to eight threads busy at once (the reader, the lines read ahead,
    // the keys, the fold, the page faults, the stream's writer and its ranges).
    constexpr int threadsOfARun = 8;
    static const bool spare = [] {
        cpu_set_t processors;
        CPU_ZERO(&processors);
        return sched_getaffinity(0, sizeof processors, &processors) == 0 &&
               CPU_COUNT(&processors) >= threadsOfARun;
    }();
    return spare;
}
