// The message for a run that runs out of memory.
//
// Any allocation of a run may fail, deep inside the reader, the fold or the writer, on any of
// its threads; the failure comes back to the run as std::bad_alloc, and the run ends with a
// message that says which phase it was in and status 1. Each phase sets its message as it
// begins, in the locale's encoding: once memory is short there may be none left to make it.
#pragma once

#include <QString>

// Sets the message for the phase beginning now; the program sets one before its first phase.
void setOutOfMemoryMessage(const QString& text);
// Writes the message of the current phase on the standard error stream; allocates nothing.
void reportOutOfMemory();
