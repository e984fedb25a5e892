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
#include "linereader.h"
#include "progress.h"
#include "tcf.h"
#include "tdf_db.h"
#include "tdfloader.h"
#include "tracomp_options.h"

#include <QCoreApplication>
#include <QFileInfo>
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
        reader_ = std::make_unique<TDFLoader>(configs_.get());
        readStaticFiles();
        checkConfiguration();
        readDynamicTrace();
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

    void readStaticFiles() {
        for (const QByteArray& name : options_.tsfFiles) {
            verbose(options_, readingMessage(name));
            const size_t blocksBefore = reader_->blocks().size();
            reader_->readStaticFile(fileArg(name));
            // The diagnostics said what was wrong.
            if (errorCount != 0)
                exitRun(1);
            if (options_.verbose && reader_->blocks().size() == blocksBefore)
                writeLocal8Bit(consoleErr(),
                               QCoreApplication::translate(
                                   "Warning", "tracomp:%1:warning: file contains no TSF block.\n",
                                   "%1 is a file name")
                                   .arg(fileArg(name)));
        }
        if (reader_->blocks().empty())
            fail(QCoreApplication::translate("Error",
                                             "tracomp:Error: TSF file(s) contains no TSF block.\n"));
    }

    // All definition blocks must belong to one configuration record.
    void checkConfiguration() {
        const TCFConfig* current = nullptr;
        for (const TDFDefinitionBlock* block : reader_->blocks()) {
            if (!current) {
                current = block->config;
                continue;
            }
            if (block->config != current)
                fail(QCoreApplication::translate(
                         "Error",
                         "tracomp:Error: configuration mismatch between TSF block.\n current "
                         "configuration : \"%1\".\n found configuration   : \"%2\"\n",
                         "%1 is the current configuration name, %2 the other one")
                         .arg(current->name,
                              block->config ? block->config->name : QStringLiteral("<none>")));
        }
        if (!current)
            fail(QCoreApplication::translate(
                "Error", "tracomp:Error: no configurations match tsf block in files.\n"));
    }

    void readDynamicTrace() {
        const QString name = fileArg(options_.tdfFile);
        LineReader lines;
        if (!lines.open(name))
            fail(QCoreApplication::translate("Error", "tracomp:Error:can't open file \"%1\"\n",
                                             "%1 is a file name")
                     .arg(name));
        ProgressBar progress(consoleOut(), static_cast<uint64_t>(QFileInfo(name).size()));
        reader_->setFileName(name);
        verbose(options_, readingMessage(options_.tdfFile));
        const char* begin;
        const char* end;
        while (lines.next(begin, end)) {
            if (begin == end)
                continue;
            reader_->processLine(begin, end);
            if (options_.progress)
                progress.update(lines.bytesRead());
        }
        lines.close();
        if (options_.progress)
            consoleOut() << "\n";
        if (errorCount != 0)
            fail(QCoreApplication::translate("Error", "tracomp:Error(s) detected, aborting.\n"));
    }

    TracompOptions options_;
    QCoreApplication app_;
    QTranslator programCatalogue_;
    QTranslator identificationCatalogue_;
    int& argc_;
    char** argv_;
    QAResTree configRoot_;
    std::unique_ptr<TCFConfigList> configs_;
    std::unique_ptr<TDFLoader> reader_;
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
