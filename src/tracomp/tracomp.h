// One run of tracomp, from the command line to the exit status.
#pragma once

// Reads the configuration, static and dynamic trace files named on the command line, folds the
// repetitions of the trace and writes the result; returns the process exit status (0 after a
// complete run, 1 after any failure, the usage text or the version text).
int runTracomp(int argc, char** argv);
