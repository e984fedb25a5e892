// The run of tracomp.
//
// The run owns every long-lived object and calls the subsystems in a fixed order: start-up
// (options, application, catalogues), the command line, the configuration, the static trace
// files, the configuration check, the dynamic trace, the loop search and the writing. Each
// phase is entered only when the one before succeeded; a failure prints its message and ends
// the run with status 1 (RunExit), which unwinds the objects of the run on the way out. So does
// running out of memory in any phase, on any thread (std::bad_alloc), with a message that
// names the phase.
#include "tracomp.h"

#include "backgroundfold.h"
#include "exit.h"
#include "foldedwriter.h"
#include "objectpool.h"
#include "objects.h"
#include "outofmemory.h"
#include "outputfile.h"
#include "programstart.h"
#include "rangewriter.h"
#include "reader.h"
#include "runstats.h"
#include "sanitizer.h"
#include "threadplan.h"
#include "tracefold.h"
#include "traceinput.h"
#include "tracomp_options.h"
#include "writer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <new>
#include <system_error>
#include <vector>

namespace {

void verbose(const TracompOptions& options, const QString& text) {
    verboseMessage(options.verbose, text);
}

using Clock = std::chrono::steady_clock;

// The loops that the summary of a timed run lists, longest first.
constexpr std::size_t longestLoopCount = 10;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class Run {
public:
    Run(int& argc, char** argv) : options_("tracomp"), program_(argc, argv) {}

    void execute() {
        const Clock::time_point start = Clock::now();
        program_.start(options_);
        threads_ = planThreads(options_.threads);
        keepStandardOutputForResult(options_.outputFile);
        setOutOfMemoryMessage(
            QCoreApplication::translate("Error", "tracomp:Error: out of memory.\n"));
        if (!options_.outputFile.isNull())
            refuseInputAsOutput(fileArgument(options_.outputFile), inputFiles());
        if (!options_.statsFile.isNull())
            refuseStatsFile();
        TraceInputFiles files{options_.tcfFile, options_.tsfFiles, options_.tdfFile,
                              options_.verbose, options_.progress};
        input_ = std::make_unique<TraceInput>(files);
        setPoolPrefaulting(threads_.prefault);
        if (!options_.compact && threads_.foldBesideReading) {
            setSearchingPhase();
            try {
                fold_ = std::make_unique<BackgroundFold>(options_.maxPatternLength, options_.time);
                input_->setListener(fold_.get());
            } catch (const std::system_error&) {
                // No threads to be had: the fold comes after the reading.
            }
        }
        input_->read();
        if (!options_.compact) {
            const Clock::time_point searching = Clock::now();
            searchLoops();
            stats_.searchSeconds = secondsSince(searching);
        }
        writeOutput();
        if (!options_.statsFile.isNull())
            writeStats(start);
    }

    // The run is over and the process ends with it: the system takes back the trace's memory
    // at once, where releasing tens of millions of objects one by one would take a tenth of
    // the run. Under the sanitizer everything is released, so that leaks still show.
    void leaveTraceToSystem() {
        if (underAddressSanitizer)
            return;
        static_cast<void>(fold_.release());
        static_cast<void>(foldAfterReading_.release());
        static_cast<void>(input_.release());
    }

private:
    // Every file the run reads, option files included.
    std::vector<QString> inputFiles() const {
        std::vector<QString> names{fileArgument(options_.tcfFile), fileArgument(options_.tdfFile)};
        for (const QByteArray& name : options_.tsfFiles)
            names.push_back(fileArgument(name));
        for (const QByteArray& name : options_.optionFiles())
            names.push_back(fileArgument(name));
        return names;
    }

    // The summary would take the place of an input, or of the output it describes.
    void refuseStatsFile() const {
        const QString stats = fileArgument(options_.statsFile);
        refuseInputAsOutput(stats, inputFiles());
        if (options_.outputFile.isNull())
            return;
        const QString output = fileArgument(options_.outputFile);
        // Neither may exist yet: the same place is the same folder and name.
        const auto place = [](const QString& name) {
            const QFileInfo file(name);
            return QFileInfo(file.absolutePath()).canonicalFilePath() + '/' + file.fileName();
        };
        if (place(stats) == place(output))
            failRun(QCoreApplication::translate("Error",
                                                "tracomp:Error: the statistics file \"%1\" is "
                                                "the output file \"%2\"; nothing was written.\n",
                                                "%1 and %2 are file names")
                        .arg(stats, output));
        refuseInputAsOutput(stats, {output});
    }

    // The fold works beside the reading, and its memory counts from the start.
    static void setSearchingPhase() {
        setOutOfMemoryMessage(QCoreApplication::translate(
            "Error", "tracomp:Error: out of memory while searching for loops.\n"));
    }

    // The fold followed the reading; what is left of it ends here.
    void searchLoops() {
        setSearchingPhase();
        verbose(options_, QCoreApplication::translate("Verbose Mode", "searching for loops ...\n"));
        if (fold_) {
            detection_ = &fold_->finish(input_->reader().objects().size(), options_.progress);
        } else {
            foldAfterReading_ =
                std::make_unique<TraceFold>(options_.maxPatternLength, options_.time);
            foldAfterReading_->run(input_->reader(), options_.progress);
            detection_ = foldAfterReading_.get();
        }
        const LoopStatistics& statistics = detection_->statistics();
        verbose(options_, QCoreApplication::translate("Verbose Mode", "found %1 loop(s)\n",
                                                      "%1 is the loop count")
                              .arg(statistics.loopCount));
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

    // The output is opened only now that the input was read without errors. It is written
    // under a temporary name and put in place once complete, so a failed write leaves an
    // earlier file of that name as it was, and the failure is reported rather than passed off
    // as success.
    void writeOutput() {
        if (options_.outputFile.isNull())
            return;
        const Clock::time_point writing = Clock::now();
        OutputFile output(fileArgument(options_.outputFile), options_.verbose);
        const bool counting = !options_.statsFile.isNull();
        if (counting)
            output.stream().countLines();
        TraceWriter writer(output.stream());
        const TraceReader& reader = input_->reader();
        writer.setFallbackBlock(reader.blocks().empty() ? nullptr : reader.blocks().front());
        writer.setWriteDeletionTimes(reader.synchronisationsFollowDeletionTimes());
        writer.setTimed(options_.time);
        writer.setTimeUnit(reader.timeUnit());
        writer.setOwnDefinitions(reader.blocksOfLastFile());
        if (options_.compact)
            writeCompact(writer);
        else
            writeFolded(writer, detection_->items(), detection_->size(), options_.progress,
                        threads_.writers);
        output.commit();
        if (!counting)
            return;
        RunStats::Output written;
        // A folded trace's objects are counted with its loops, in writeStats.
        if (options_.compact)
            written.objects = reader.objects().size();
        written.lines = output.stream().lines();
        written.bytes = output.stream().size();
        written.seconds = secondsSince(writing);
        stats_.output = written;
    }

    void writeStats(Clock::time_point start) {
        stats_.input = input_->summary();
        stats_.events = input_->reader().objectsMade();
        if (detection_) {
            const LoopStatistics& statistics = detection_->statistics();
            const FoldedShape shape = foldedShape(detection_->items(), detection_->size());
            if (stats_.output)
                stats_.output->objects = shape.objects;
            RunStats::Loops loops;
            loops.count = statistics.loopCount;
            loops.deepestNesting = shape.deepestNesting;
            loops.largestIterationCount = std::max<std::int64_t>(0, statistics.maxIterations);
            stats_.loops = loops;
            if (options_.time) {
                stats_.longestLoops =
                    longestLoops(detection_->items(), detection_->size(), longestLoopCount);
                stats_.timeUnit = input_->reader().timeUnit();
            }
        }
        stats_.totalSeconds = secondsSince(start);
        stats_.peakMemoryBytes = peakMemoryBytes();
        writeStatsFile(fileArgument(options_.statsFile), stats_);
    }

    // Every object of the trace in reading order.
    void writeCompact(TraceWriter& writer) {
        const ChunkedList<TDFObject*>& objects = input_->reader().objects();
        writer.writeTraceHead(objects.empty() ? nullptr : objects[0], false);
        writeInRanges(
            writer, objects.size(),
            [&objects](TraceWriter& objectWriter, std::size_t i) {
                if (objectWriter.timed())
                    objectWriter.lookAhead(i, objects.size(),
                                           [&objects](std::size_t j, uint64_t& time) {
                                               return TraceWriter::firstStampTime(objects[j], time);
                                           });
                objectWriter.writeObject(objects[i]);
            },
            options_.progress, 0, threads_.writers);
    }

    TracompOptions options_;
    ProgramStart program_;
    ThreadPlan threads_;
    std::unique_ptr<TraceInput> input_;
    // Holds items that point into the reader's trace, and reads it on a thread of its own
    // until finished: released before it.
    std::unique_ptr<BackgroundFold> fold_;
    std::unique_ptr<TraceFold> foldAfterReading_;
    TraceFold* detection_ = nullptr;
    RunStats stats_;
};

} // namespace

int runTracomp(int argc, char** argv) {
    // Before the catalogues are loaded, in English.
    setOutOfMemoryMessage(QCoreApplication::translate("Error", "tracomp:Error: out of memory.\n"));
    std::unique_ptr<Run> run;
    try {
        run = std::make_unique<Run>(argc, argv);
        run->execute();
    } catch (const RunExit& exit) {
        return exit.status;
    } catch (const std::bad_alloc&) {
        // Released first: the memory comes back, the workers stop, and an output not
        // complete leaves no temporary file; an earlier output stays as it was.
        run.reset();
        reportOutOfMemory();
        return 1;
    }
    run->leaveTraceToSystem();
    return 0;
}
