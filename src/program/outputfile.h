// The file a program writes its result to.
//
// Written under a temporary name and put in place when complete, or for the standard output
// held back until then (FileTraceOutput), so a failed run leaves an earlier file of that name
// as it was and sends nothing down a pipe; every failure is reported with the run's messages
// and the system's reason, and ends the run. Opening is apart from the verbose line that says
// the writing begins, so that a run may open the file before it reads and still print its
// lines in the order of its phases. An output that is one of the run's input files is refused
// before the run reads anything: once written, the input would be gone.
#pragma once

#include "traceoutput.h"

#include <QByteArray>
#include <QString>

#include <vector>

class OutputFile {
public:
    // Opens the file, silently; ends the run when it cannot be opened. "-" is the standard
    // output.
    explicit OutputFile(const QString& name);
    // Opens the file and announces the writing at once.
    OutputFile(const QString& name, bool verbose);

    // The writing begins: the verbose "writing" message, and running out of memory from now
    // on is reported as happening while writing the file.
    void announce(bool verbose);
    TraceOutput& stream() { return output_; }
    // Whether restart() can take back everything written so far: a device or a pipe written
    // directly cannot, once bytes went out.
    bool canRestart() const { return output_.canRestart(); }
    // Starts the file again from empty; ends the run when it cannot.
    void restart();
    // Puts the complete file in place; ends the run when any write failed.
    void commit();

private:
    [[noreturn]] void failWriting();

    QString name_;
    FileTraceOutput output_;
};

// Whether the output named on the command line (null for none) is the standard output: "-",
// or a name for the file the standard output leads to (/dev/stdout).
bool writesToStandardOutput(const QByteArray& output);
// Sends every other text of the run to the standard error stream when the result goes to the
// standard output, so that nothing is mixed into it. Called before the first verbose message.
void keepStandardOutputForResult(const QByteArray& output);

// Ends the run when the output names the same file as one of the inputs, by its identity on
// the file system (hard and symbolic links, other paths and descriptors such as /dev/stdout
// included), not by its name.
void refuseInputAsOutput(const QString& output, const std::vector<QString>& inputs);
