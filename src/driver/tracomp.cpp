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
#include "tdfloop.h"
#include "tdfobject.h"
#include "tdfwrt.h"
#include "traceoutput.h"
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

// Does not return, so callers use what they tested right after the call without an else branch.
[[noreturn]] void fail(const QString& text) {
    writeLocal8Bit(consoleErr(), text);
    exitRun(1);
}

// The constant text is looked up first and the name put in afterwards, since the text with a name
// in it would match no catalogue entry.
QString readingMessage(const QByteArray& name) {
    return QCoreApplication::translate("Verbose Mode", "reading \"%1\" ...\n", "%1 is a file name")
        .arg(fileArg(name));
}

// The members are built in the order of their declaration and destroyed in reverse, also when a
// phase ends the run early. That order carries the lifetimes: the application outlasts the
// translators installed in it, and the configurations outlast the loader that was given a pointer
// to them.
class Run {
public:
    // argc is taken by reference because QCoreApplication keeps a reference to it, which must stay
    // valid as long as the application. It is the parameter of runTracomp, which outlives the run,
    // and argc_ sees the count as Qt leaves it after removing options of its own.
    Run(int& argc, char** argv) : options_("tracomp"), app_(argc, argv), argc_(argc), argv_(argv) {}

    // The loader can only be made once configs_ is set, and the loop search needs the trace read
    // in full. The compact option skips the search, and writeOutput tests the same option, so the
    // detection is never asked to write without having run.
    void execute() {
        startUp();
        loadConfiguration();
        reader_ = std::make_unique<TDFLoader>(configs_.get());
        readStaticFiles();
        checkConfiguration();
        readDynamicTrace();
        detection_ = std::make_unique<TDFLoopDetection>(options_.maxPatternLength);
        if (!options_.compact)
            searchLoops();
        writeOutput();
    }

private:
    // The catalogues are installed before the command line is looked at, so that texts translated
    // from then on can be found in them.
    void startUp() {
        const QString directory = localeDirectory();
        installCatalogue(app_, programCatalogue_, "tracomp", directory);
        installCatalogue(app_, identificationCatalogue_, "korvident", directory);
        // The count includes the program name: below 2 there is no argument at all.
        if (argc_ < 2)
            options_.usage();
        options_.parse(argc_, argv_);
    }

    void loadConfiguration() {
        verbose(options_, readingMessage(options_.tcfFile));
        // The tree stays owned by configRoot_ for the whole run; loadTcf gets only a plain pointer
        // to it. A null tree is reported as an unreadable file, a null configuration list as a
        // file with errors.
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
            // All static files go into the same loader, so the blocks of one file show only as a
            // growth of the list: 2 blocks before and still 2 after means that this file had none.
            // That alone is no error, as another file may supply them.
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
        // Reached with an empty list when no file held a block, and also when no static file was
        // named.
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
        // There is at least one block here, as readStaticFiles ends the run otherwise; a null
        // record means that none of the blocks has one.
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
        // The bar is measured in bytes of the file, the unit of the bytesRead value passed to it
        // below.
        ProgressBar progress(consoleOut(), static_cast<uint64_t>(QFileInfo(name).size()));
        // The loader is handed single lines here rather than a file, so it has to be told the name
        // separately.
        reader_->setFileName(name);
        verbose(options_, readingMessage(options_.tdfFile));
        const char* begin;
        const char* end;
        while (lines.next(begin, end)) {
            // next sets both pointers; equal ones mark an empty line, which never reaches the
            // loader.
            if (begin == end)
                continue;
            reader_->processLine(begin, end);
            if (options_.progress)
                progress.update(lines.bytesRead());
        }
        lines.close();
        // Leaves the line of the progress bar before any further text is printed.
        if (options_.progress)
            consoleOut() << "\n";
        // Tested only after the last line, so one run can report the errors of the whole trace.
        // The static files differ: there the run ends after the first file with errors.
        if (errorCount != 0)
            fail(QCoreApplication::translate("Error", "tracomp:Error(s) detected, aborting.\n"));
    }

    // The output is opened only now that the input was read without errors. It is written
    // under a temporary name and put in place once complete, so a failed write leaves an
    // earlier file of that name as it was, and the failure is reported rather than passed off
    // as success.
    void searchLoops() {
        verbose(options_,
                QCoreApplication::translate("Verbose Mode", "searching for loops ...\n"));
        detection_->run(*reader_, options_.progress);
        const LoopStatistics& statistics = detection_->statistics();
        verbose(options_, QCoreApplication::translate("Verbose Mode", "found %1 loop(s)\n",
                                                      "%1 is the loop count")
                              .arg(statistics.loopCount));
        // Without a loop there are no lengths or iterations to take a minimum or maximum of, so
        // only the count is printed.
        if (statistics.loopCount > 0)
            verbose(options_,
                    QCoreApplication::translate(
                        "Verbose Mode",
                        "max. iterations : %1 times\nmin. iterations : %2 times\nmax. loop "
                        "length: %3 objects\nmin. loop length: %4 objects\n",
                        "%1,%2,%3,%4 are numbers")
                        .arg(QString::number(statistics.maxIterations),
                             QString::number(statistics.minIterations),
                             QString::number(statistics.maxLoopLength),
                             QString::number(statistics.minLoopLength)));
    }

    void writeOutput() {
        // Without an output file the run ends here with status 0, having read and checked its
        // input. Null differs from empty in Qt: an empty name that is not null goes on to open.
        if (options_.outputFile.isNull())
            return;
        const QString name = fileArg(options_.outputFile);
        FileTraceOutput output;
        if (!output.open(name))
            fail(QCoreApplication::translate("Error",
                                             "tracomp:Error: can't open file \"%1\" for writing.\n",
                                             "%1 is a file name")
                     .arg(name));
        verbose(options_, QCoreApplication::translate("Verbose Mode", "writing \"%1\" ...\n",
                                                      "%1 is a file name")
                              .arg(name));
        TDFWriter writer(output);
        if (options_.compact)
            writeCompact(writer);
        else
            detection_->write(writer, options_.progress);
        // Failures while writing are not tested one by one; they come out here. Name and reason
        // are filled in by a single arg call, so a "%2" inside the file name is not mistaken for
        // the place of the reason.
        if (!output.commit())
            fail(QCoreApplication::translate("Error",
                                             "tracomp:Error: can't write file \"%1\": %2\n",
                                             "%1 is a file name, %2 the reason given by the system")
                     .arg(name, output.errorString()));
    }

    // Every object of the trace in reading order.
    void writeCompact(TDFWriter& writer) {
        const ChunkedList<TDFObject*>& objects = reader_->objects();
        // Measured in objects, not bytes: with 3 objects the bar gets 1, 2 and 3 of 3.
        ProgressBar progress(consoleOut(), objects.size());
        uint64_t count = 0;
        for (TDFObject* object : objects) {
            if (options_.progress)
                progress.update(++count);
            object->write(writer);
        }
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
    // Holds items that point into the reader's trace: released before it.
    std::unique_ptr<TDFLoopDetection> detection_;
};

}  // namespace

int runTracomp(int argc, char** argv) {
    try {
        // Made inside the try block, so that a RunExit thrown anywhere in the run destroys it
        // before the status is returned. Exceptions of other types are not caught here.
        Run run(argc, argv);
        run.execute();
        return 0;
    } catch (const RunExit& exit) {
        return exit.status;
    }
}
