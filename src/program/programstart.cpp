/*
 * Installs both catalogues before the usage text or any parsing, so that messages from either can
 * be translated, then parses the command line.
 */
#include "programstart.h"

#include "catalogue.h"
#include "options.h"

ProgramStart::ProgramStart(int& argc, char** argv) : app_(argc, argv), argc_(argc), argv_(argv) {}

void ProgramStart::start(Options& options) {
    const QString directory = localeDirectory();
    installCatalogue(app_, programCatalogue_, "tracomp", directory);
    installCatalogue(app_, identificationCatalogue_, "korvident", directory);
    if (argc_ < 2)
        options.usage();
    options.parse(argc_, argv_);
}
