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
#include "objectholds.h"
#include "objectpool.h"
#include "objects.h"
#include "outofmemory.h"
#include "outputfile.h"
#include "programstart.h"
#include "rangewriter.h"
#include "reader.h"
#include "releasequeue.h"
#include "runstats.h"
#include "sanitizer.h"
#include "streamedoutput.h"
#include "threadplan.h"
#include "tracefold.h"
#include "traceinput.h"
#include "tracomp_options.h"
#include "writer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <new>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace {

void verbose(const TracompOptions& options, const QString& text) {
    verboseMessage(options.verbose, text);
}

using Clock = std::chrono::steady_clock;

// Dynamic traces of this size (bytes of the file, compressed or not) stream through memory:
// what the stages are done with is released. Releasing every object as the stream goes costs a
// smaller trace about as much time again as folding it, and a trace below it takes a few
// hundred megabytes at most.
constexpr long long streamAbove = 32ll << 20;
// Traces from this size on, and below the one above, stream held in memory: the output is
// written while the trace is read. Below it the writing takes a few milliseconds, about what
// the threads of a stream cost.
constexpr long long writeAheadAbove = 16ll << 20;

// A bound in bytes, which the environment variable moves (for tests that stream small traces).
long long sizeBound(const char* variable, long long unset) {
    const QByteArray bound = qgetenv(variable);
    bool valid = false;
    const long long value = bound.toLongLong(&valid);
    return valid && value >= 0 ? value : unset;
}

// The loops that the summary of a timed run lists, longest first.
constexpr std::size_t longestLoopCount = 10;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes what the streamed output needs of the reader once the first objects are read, then
// passes the objects on; a new trace is the run's to start (the stages are made anew).
class StreamFeed : public TraceListener {
public:
    StreamFeed(const TraceReader& reader, std::function<void()> startOver)
        : reader_(reader), startOver_(std::move(startOver)) {}
    void follow(TraceListener& next, StreamedOutput& output) {
        next_ = &next;
        output_ = &output;
    }
    void objectsComplete(const ChunkedList<TDFObject*>& objects, std::size_t count) override {
        if (!objects.empty())
            output_->takeSetup(reader_);
        next_->objectsComplete(objects, count);
    }
    void objectsReleasing() override { startOver_(); }
    std::size_t objectsTaken() override { return next_->objectsTaken(); }
    // Released with what the fold is done with, on the writer's thread.
    void objectsLetGo(std::vector<TDFObject*>& objects) override {
        output_->objectsConsumed(objects);
    }

private:
    const TraceReader& reader_;
    std::function<void()> startOver_;
    TraceListener* next_ = nullptr;
    StreamedOutput* output_ = nullptr;
};

class Run {
public:
    Run(int& argc, char** argv) : options_("tracomp"), program_(argc, argv) {}
    // The fold hands its items to the streamed output: it stops first.
    ~Run() {
        fold_.reset();
        stream_.reset();
    }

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
                              options_.verbose, options_.progress, threads_.readAhead};
        setPoolPrefaulting(threads_.prefault);
        int shownThrough = 0;
        bool releasing = false;
        if (canStream(releasing)) {
            if (streamTrace(files, releasing, start))
                return;
            // A statement needed the whole trace: it is read again, into memory, showing
            // only what the first reading did not.
            shownThrough = restartLine_;
        }
        input_ = std::make_unique<TraceInput>(files);
        input_->setShownThroughLine(shownThrough);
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
        finishHeld(start);
    }

    // The trace held in memory is read: it is folded (what the fold beside the reading left),
    // written and summed up.
    void finishHeld(Clock::time_point start) {
        if (!options_.compact)
            searchLoops();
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
    // A trace of some size streams (the fold and the writer follow the reader, so that the
    // output is mostly written when the reading ends) unless the run keeps the clock or draws
    // progress bars, whose forms need the whole trace, or runs on fewer than three threads; and
    // only from a file, which can be read again when a statement turns out to need the whole
    // trace (needsWholeTrace). A large trace streams through memory: what the stages are done
    // with is released.
    bool canStream(bool& releasing) const {
        if (options_.time || options_.progress || !threads_.foldBesideReading ||
            options_.tdfFile == standardStream)
            return false;
        struct stat status;
        if (stat(options_.tdfFile.constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
            !outputReplaced())
            return false;
        releasing = status.st_size >= sizeBound("TRACOMP_STREAM_ABOVE", streamAbove);
        return releasing ||
               status.st_size >= sizeBound("TRACOMP_WRITE_AHEAD_ABOVE", writeAheadAbove);
    }

    // The output goes under a temporary name and takes its place whole, or to the standard
    // output through a file of its own (or there is none): a stream that starts over, or a run
    // that fails, leaves nothing of itself.
    bool outputReplaced() const {
        if (options_.outputFile.isNull() || writesToStandardOutput(options_.outputFile))
            return true;
        const QString name = fileArgument(options_.outputFile);
        if (name.startsWith(QLatin1String("/dev/")) || name.startsWith(QLatin1String("/proc/")))
            return false;
        struct stat status;
        return stat(options_.outputFile.constData(), &status) != 0 || S_ISREG(status.st_mode);
    }

    // Reads, folds and writes the trace as a stream, releasing what is done with or not;
    // false, with everything of it released and nothing written, when a statement needed the
    // whole trace.
    bool streamTrace(const TraceInputFiles& files, bool releasing, Clock::time_point start) {
        ObjectHolds::setStreaming(releasing);
        releases_ = std::make_unique<ReleaseQueue>();
        input_ = std::make_unique<TraceInput>(files);
        input_->setBeforeDynamicTrace([this] { startStream(); });
        try {
            input_->read();
        } catch (const RunExit&) {
            drainStream();
            throw;
        }
        if (unstreamed_) {
            finishHeld(start);
            return true;
        }
        if (input_->stoppedAtLine() > 0) {
            restartLine_ = input_->stoppedAtLine();
            drainStream();
            releaseStream();
            return false;
        }
        if (!options_.compact)
            searchLoops();
        const Clock::time_point writing = Clock::now();
        finishStream();
        if (output_) {
            output_->announce(options_.verbose);
            output_->commit();
            noteOutput(output_->stream(), writing);
        }
        if (!options_.statsFile.isNull())
            writeStats(start);
        return true;
    }

    // Before the dynamic trace: the output opened, the writer and the fold started.
    void startStream() {
        TraceReader& reader = input_->reader();
        reader.setStreamed(true);
        reader.setReleaseQueue(releases_.get());
        if (!options_.outputFile.isNull()) {
            output_ = std::make_unique<OutputFile>(fileArgument(options_.outputFile));
            if (!options_.statsFile.isNull())
                output_->stream().countLines();
            writer_ = std::make_unique<TraceWriter>(output_->stream());
        }
        feed_ = std::make_unique<StreamFeed>(reader, [this] { startNewTrace(); });
        try {
            startStages();
        } catch (const std::system_error&) {
            // No threads to be had: the trace is held and written after the reading, as by a
            // run that does not stream. No object of the trace was made yet.
            fold_.reset();
            compactFeed_.reset();
            stream_.reset();
            feed_.reset();
            writer_.reset();
            output_.reset();
            reader.setStreamed(false);
            reader.setReleaseQueue(nullptr);
            ObjectHolds::setStreaming(false);
            unstreamed_ = true;
            return;
        }
        input_->setListener(feed_.get());
    }

    // The writer and the fold of a trace.
    void startStages() {
        stream_ = std::make_unique<StreamedOutput>(writer_.get(), *releases_, options_.compact,
                                                   threads_.writers);
        TraceListener* next;
        if (options_.compact) {
            compactFeed_ = std::make_unique<CompactStream>(*stream_);
            next = compactFeed_.get();
        } else {
            setSearchingPhase();
            fold_ =
                std::make_unique<BackgroundFold>(options_.maxPatternLength, false, stream_.get());
            next = fold_.get();
        }
        feed_->follow(*next, *stream_);
    }

    // A new-trace statement: only the last trace is the result. The trace before is folded,
    // written and released to its end, the output starts over, and the stages are made anew;
    // so memory stays bounded whatever the number of traces in the file.
    void startNewTrace() {
        finishStream();
        detection_ = nullptr;
        fold_.reset();
        compactFeed_.reset();
        stream_.reset();
        if (output_) {
            output_->restart();
            writer_ = std::make_unique<TraceWriter>(output_->stream());
        }
        startStages();
    }

    // What was handed to the stream is written (or only released, for a run that failed) and
    // handed back.
    void finishStream() {
        if (!stream_)
            return;
        stream_->takeSetup(input_->reader());
        if (fold_ && !detection_)
            detection_ = &fold_->finish(input_->reader().objects().size(), false);
        stream_->finish();
        input_->reader().releaseHandedBack();
    }

    // The run fails or starts over: the stream ends without its output.
    void drainStream() {
        try {
            finishStream();
        } catch (...) {
            // The failure that ends the run is the one already on its way.
        }
        writer_.reset();
        output_.reset();
    }

    // Everything of the first reading goes, and the trace is held in memory from now on.
    void releaseStream() {
        feed_.reset();
        compactFeed_.reset();
        fold_.reset();
        detection_ = nullptr;
        stream_.reset();
        input_.reset();
        releases_.reset();
        ObjectHolds::setStreaming(false);
    }

    // What the output took, for the summary; its lines are counted only for one.
    void noteOutput(const TraceOutput& stream, Clock::time_point writing) {
        if (options_.statsFile.isNull())
            return;
        RunStats::Output written;
        // A folded trace's objects are counted with its loops, in writeStats.
        if (options_.compact)
            written.objects = input_->reader().objects().size();
        written.lines = stream.lines();
        written.bytes = stream.size();
        written.seconds = secondsSince(writing);
        stats_.output = written;
    }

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
        const Clock::time_point searching = Clock::now();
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
        stats_.searchSeconds = secondsSince(searching);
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
        if (!options_.statsFile.isNull())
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
        noteOutput(output.stream(), writing);
    }

    void writeStats(Clock::time_point start) {
        stats_.input = input_->summary();
        stats_.events = input_->reader().objectsMade();
        if (detection_) {
            const LoopStatistics& statistics = detection_->statistics();
            const FoldedShape shape =
                stream_ ? stream_->shape() : foldedShape(detection_->items(), detection_->size());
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
    // A streamed run's: the output and its writer, the stage that writes, what feeds it.
    std::unique_ptr<ReleaseQueue> releases_;
    std::unique_ptr<OutputFile> output_;
    std::unique_ptr<TraceWriter> writer_;
    std::unique_ptr<StreamedOutput> stream_;
    std::unique_ptr<CompactStream> compactFeed_;
    std::unique_ptr<StreamFeed> feed_;
    int restartLine_ = 0;
    // The stream could not start its threads.
    bool unstreamed_ = false;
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
