// The file a program writes its result to.
//
// Opened only once the input was read without errors, written under a temporary name and put
// in place when complete (FileTraceOutput), so a failed write leaves an earlier file of that
// name as it was; every failure is reported with the run's messages and the system's reason,
// and ends the run. An output that is one of the run's input files is refused before the run
// reads anything: once written, the input would be gone.
#pragma once

#include "traceoutput.h"

#include <QByteArray>
#include <QString>

#include <vector>

class OutputFile {
public:
    // Opens the file, with the verbose "writing" message; ends the run when it cannot be
    // opened. "-" is the standard output.
    OutputFile(const QString& name, bool verbose);

    TraceOutput& stream() { return output_; }
    // Puts the complete file in place; ends the run when any write failed.
    void commit();

private:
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
