// Console output of finished texts.
//
// Every text the program shows is converted to the encoding of the user's locale and written as
// bytes; the texts carry their own line ends. Verbose messages and progress bars go to the
// standard output stream, everything else to the standard error stream; all of it goes to the
// standard error stream when the result is written to the standard output.
#pragma once

#include <QString>

#include <ostream>

void writeLocal8Bit(std::ostream& stream, const QString& text);
// The same, then flushed: a line that tells where the run stands must reach a pipe or a file
// when it is printed, not when the buffer fills or the run ends.
void writeFlushed(std::ostream& stream, const QString& text);

// The two console streams. Tests may redirect them; the program uses std::cout and std::cerr.
std::ostream& consoleOut();
std::ostream& consoleErr();

// While muted, both console streams drop what they are given: a run that reads its trace a
// second time shows nothing twice.
void setConsoleMuted(bool muted);

// From now on, what would go to the output stream goes to the error stream: the standard
// output carries the run's result, which no other text may be mixed into.
void sendConsoleOutToErr();

// Redirects the console streams for its lifetime, each to its own stream.
class ConsoleCapture {
public:
    ConsoleCapture(std::ostream& out, std::ostream& err);
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

private:
    std::ostream* previousOut_;
    std::ostream* previousErr_;
    bool previousOutToErr_;
};
