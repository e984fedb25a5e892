// One run of tdfview, from the command line to the exit status.
#pragma once

// Reads the configuration, static and dynamic trace files named on the command line and
// writes the diagram of the trace (or of the window asked for); returns the process exit
// status (0 after a complete run, 1 after any failure, the usage text or the version text).
int runTdfview(int argc, char** argv);
