/*
 * Lays out each diagnostic as one line of text and writes it to the current stream, which a
 * capture swaps and later restores. Errors and warnings share this path; only errors also raise
 * the counter.
 */
#include "diagnostics.h"

#include <iostream>
#include <string>

int errorCount = 0;

namespace {

std::ostream* currentStream = nullptr;

void report(const char* severity, const QString& message, const QString& fileName, int line,
            int column) {
    std::string text;
    if (fileName.isNull()) {
        text = severity;
    } else {
        // The place is printed in Latin-1 while the message follows the user's locale.
        text = fileName.toLatin1().toStdString();
        text += ':';
    }
    if (line != 0) {
        text += std::to_string(line);
        text += ':';
    }
    if (column != 0) {
        text += std::to_string(column);
        text += ':';
    }
    text += message.toLocal8Bit().toStdString();
    text += '\n';
    diagnosticStream() << text;
}

} // namespace

std::ostream& diagnosticStream() {
    return currentStream ? *currentStream : std::cerr;
}

DiagnosticCapture::DiagnosticCapture(std::ostream& stream) : previous_(currentStream) {
    currentStream = &stream;
}

DiagnosticCapture::~DiagnosticCapture() {
    currentStream = previous_;
}

void reportError(const QString& message, const QString& fileName, int line, int column) {
    ++errorCount;
    report("error:", message, fileName, line, column);
}

void reportWarning(const QString& message, const QString& fileName, int line, int column) {
    report("warning:", message, fileName, line, column);
}
