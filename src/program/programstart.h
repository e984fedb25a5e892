// The start of every program of the suite.
//
// Each program is a Qt application without windows that shows its messages through the
// suite's catalogues and reads its command line with its own Options: the application, the
// catalogues and the order of these steps live here once.
#pragma once

#include <QCoreApplication>
#include <QTranslator>

class Options;

class ProgramStart {
public:
    // Makes the application; nothing that may end the run happens yet.
    ProgramStart(int& argc, char** argv);

    // Installs the catalogues (ending the run without QUILLONDIR), then prints the usage text
    // when no argument was given, or parses the arguments into options.
    void start(Options& options);

private:
    QCoreApplication app_;
    QTranslator programCatalogue_;
    QTranslator identificationCatalogue_;
    int& argc_;
    char** argv_;
};
