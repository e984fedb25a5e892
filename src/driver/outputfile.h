// The file a program writes its result to.
//
// Opened only once the input was read without errors, written under a temporary name and put
// in place when complete (FileTraceOutput), so a failed write leaves an earlier file of that
// name as it was; every failure is reported with the run's messages and ends the run.
#pragma once

#include "traceoutput.h"

#include <QString>

class OutputFile {
public:
    // Opens the file, with the verbose "writing" message; ends the run when it cannot be
    // opened.
    OutputFile(const QString& name, bool verbose);

    TraceOutput& stream() { return output_; }
    // Puts the complete file in place; ends the run when any write failed.
    void commit();

private:
    QString name_;
    FileTraceOutput output_;
};
