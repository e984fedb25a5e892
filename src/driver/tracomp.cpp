// The run of tracomp.
//
// The run owns every long-lived object and calls the subsystems in a fixed order: start-up
// (options, application, catalogues), the command line, the configuration, the static trace
// files, the configuration check, the dynamic trace, the loop search and the writing. Each
// phase is entered only when the one before succeeded; a failure prints its message and ends
// the run with status 1 (RunExit), which unwinds the objects of the run on the way out.
#include "tracomp.h"

#include "console.h"
#include "error.h"
#include "exit.h"
#include "catalogue.h"
#include "qares.h"
#include "tcf.h"
#include "tracomp_options.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

QString fileArg(const QByteArray& name) { return QString::fromLocal8Bit(name); }

void verbose(const TracompOptions& options, const QString& text) {
    if (options.verbose)
        writeLocal8Bit(consoleOut(), text);
}

[[noreturn]] void fail(const QString& text) {
    writeLocal8Bit(consoleErr(), text);
    exitRun(1);
}

QString readingMessage(const QByteArray& name) {
    return QCoreApplication::translate("Verbose Mode", "reading \"%1\" ...\n", "%1 is a file name")
        .arg(fileArg(name));
}

class Run {
public:
    Run(int& argc, char** argv) : options_("tracomp"), app_(argc, argv), argc_(argc), argv_(argv) {}

    void execute() {
        startUp();
        loadConfiguration();
    }

private:
    void startUp() {
        const QString directory = localeDirectory();
        installCatalogue(app_, programCatalogue_, "tracomp", directory);
        installCatalogue(app_, identificationCatalogue_, "korvident", directory);
        if (argc_ < 2)
            options_.usage();
        options_.parse(argc_, argv_);
    }

    void loadConfiguration() {
        verbose(options_, readingMessage(options_.tcfFile));
        configRoot_.reset(QARes::read(fileArg(options_.tcfFile), false));
        if (!configRoot_)
            fail(QCoreApplication::translate("Error", "tracomp:Error: can't read file \"%1\"\n",
                                             "%1 is a file name")
                     .arg(fileArg(options_.tcfFile)));
        configs_ = loadTcf(configRoot_.get());
        if (!configs_)
            fail(QCoreApplication::translate("Error", "tracomp:Error: file \"%1\" has error(s).\n",
                                             "%1 is a file name")
                     .arg(fileArg(options_.tcfFile)));
    }

    TracompOptions options_;
    QCoreApplication app_;
    QTranslator programCatalogue_;
    QTranslator identificationCatalogue_;
    int& argc_;
    char** argv_;
    QAResTree configRoot_;
    std::unique_ptr<TCFConfigList> configs_;
};

}  // namespace

int runTracomp(int argc, char** argv) {
    try {
        Run run(argc, argv);
        run.execute();
        return 0;
    } catch (const RunExit& exit) {
        return exit.status;
    }
}
