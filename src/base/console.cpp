/*
 * Chooses the stream at each request from process-wide state: muting comes first, then the switch
 * to the error stream, then a redirected stream, then the standard one. Captures save and restore
 * all of this but the muting, so nested ones must end in reverse order.
 */
#include "console.h"

#include <iostream>

namespace {
std::ostream* outStream = nullptr;
std::ostream* errStream = nullptr;
bool outToErr = false;
} // namespace

void writeLocal8Bit(std::ostream& stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    stream.write(bytes.constData(), bytes.size());
}

void writeFlushed(std::ostream& stream, const QString& text) {
    writeLocal8Bit(stream, text);
    stream.flush();
}

namespace {
bool muted = false;
// Writes nowhere: a stream without a buffer drops what it is given.
std::ostream& nowhere() {
    static std::ostream stream(nullptr);
    // Writing without a buffer sets the stream's bad bit; clearing it hands each caller a good
    // state.
    stream.clear();
    return stream;
}
} // namespace

void setConsoleMuted(bool on) {
    muted = on;
}

std::ostream& consoleOut() {
    if (muted)
        return nowhere();
    if (outToErr)
        return consoleErr();
    return outStream ? *outStream : std::cout;
}
std::ostream& consoleErr() {
    if (muted)
        return nowhere();
    return errStream ? *errStream : std::cerr;
}

void sendConsoleOutToErr() {
    outToErr = true;
}

ConsoleCapture::ConsoleCapture(std::ostream& out, std::ostream& err)
    : previousOut_(outStream), previousErr_(errStream), previousOutToErr_(outToErr) {
    outStream = &out;
    errStream = &err;
    // Keeps the two captured streams apart even after an earlier sendConsoleOutToErr.
    outToErr = false;
}

ConsoleCapture::~ConsoleCapture() {
    outStream = previousOut_;
    errStream = previousErr_;
    outToErr = previousOutToErr_;
}
