/*
 * Builds the catalogue path from the environment and loads translations from a directory the
 * caller passes in.
 */
#include "catalogue.h"

#include "console.h"
#include "exit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>

QString localeDirectory() {
    const QString root = QString::fromLocal8Bit(std::getenv("QUILLONDIR"));
    // An unset variable gives a null string, which counts as empty too; going on would look in
    // "/lib/locale".
    if (root.isEmpty()) {
        consoleErr() << "Fatal Error: please setup QUILLONDIR environment variable.\n";
        exitRun(1);
    }
    const QString path = root + QDir::separator() + "lib" + QDir::separator() + "locale";
    const QFileInfo info(path);
    if (!info.isDir()) {
        consoleErr() << "Fatal Error: directory doesn't exist '";
        writeLocal8Bit(consoleErr(), path);
        consoleErr() << "'\n";
        exitRun(1);
    }
    return info.filePath();
}

void installCatalogue(QCoreApplication& app, QTranslator& translator, const QString& name,
                      const QString& directory) {
    // Name "tracomp" under locale de_DE asks for "tracomp_de_DE". The application keeps only a
    // pointer, so the translator must outlive its use.
    if (translator.load(name + "_" + QLocale::system().name(), directory))
        app.installTranslator(&translator);
}
