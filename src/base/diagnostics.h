// Diagnostics about the input files.
//
// A problem found in a configuration, static or dynamic trace file is printed as one line on
// the standard error stream, "file:line:column:message", and errors are counted in one
// process-wide counter that the run reads after each reading phase. Callers pass finished,
// translated texts; this file only lays out the place and counts.
#pragma once

#include <QString>

#include <ostream>

// Number of errors reported so far in this process. Only reportError changes it.
extern int errorCount;

// fileName may be a null string (then "error:" or "warning:" stands in its place); a line or
// column of 0 is left out.
void reportError(const QString& message, const QString& fileName, int line, int column);
void reportWarning(const QString& message, const QString& fileName, int line, int column);

// Where diagnostics go; the standard error stream unless a test redirects it.
std::ostream& diagnosticStream();

// Sends diagnostics to another stream for its lifetime (tests read them back).
class DiagnosticCapture {
public:
    explicit DiagnosticCapture(std::ostream& stream);
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

private:
    std::ostream* previous_;
};
