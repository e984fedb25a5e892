// Ending a run early.
//
// A fatal condition ends the run with an exit status. Instead of calling exit() deep inside
// option parsing or reading, the code throws RunExit, which the program's main catches: the
// objects of the run are released on the way out and the exit status is returned normally.
#pragma once

struct RunExit {
    int status;
};

[[noreturn]] inline void exitRun(int status) {
    throw RunExit{status};
}
