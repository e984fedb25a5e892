/*
 * Keeps one message, encoded when it is set, so that reporting only has to write out finished
 * bytes and flush.
 */
#include "outofmemory.h"

#include "console.h"

#include <QByteArray>

namespace {

QByteArray& message() {
    static QByteArray text;
    return text;
}

} // namespace

void setOutOfMemoryMessage(const QString& text) {
    message() = text.toLocal8Bit();
}

void reportOutOfMemory() {
    const QByteArray& text = message();
    consoleErr().write(text.constData(), text.size());
    consoleErr().flush();
}
