// The bytes of a file, for the tests that check what a program wrote.
#pragma once

#include <QFile>
#include <QString>

#include <string>

// "<unreadable>" when the file cannot be opened.
inline std::string fileContents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}
