// Translation catalogues.
//
// The catalogues live under the installation directory that QUILLONDIR names, in lib/locale.
// Every run needs that directory, even one that only prints the usage text.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// The catalogue directory; prints a fatal message and ends the run (status 1) when QUILLONDIR
// is unset or empty or the directory does not exist.
QString localeDirectory();

// Loads "<name>_<locale>" from the catalogue directory into translator and installs it in the
// application when found; a missing catalogue is skipped without a message.
void installCatalogue(QCoreApplication& app, QTranslator& translator, const QString& name,
                      const QString& directory);
