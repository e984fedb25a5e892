#include "traceinput.h"

#include "console.h"
#include "definitions.h"
#include "diagnostics.h"
#include "exit.h"
#include "linereader.h"
#include "outofmemory.h"
#include "progress.h"
#include "readahead.h"

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <system_error>

QString fileArgument(const QByteArray& name) {
    return QString::fromLocal8Bit(name);
}

QString traceName(const QByteArray& name) {
    if (name == standardStream)
        return QStringLiteral("<stdin>");
    return fileArgument(name);
}

bool openDynamicTrace(LineReader& lines, const QByteArray& name) {
    if (name == standardStream)
        return lines.openStandardInput();
    const QString path = QString::fromLocal8Bit(name);
    // A name such as /dev/fd/63 tells nothing of the form: its first bytes do.
    const bool named = compressionOfName(path) != Compression::None ||
                       path.endsWith(QLatin1String(".tdf"), Qt::CaseInsensitive);
    return lines.open(path, named ? LineReader::Coding::ByName : LineReader::Coding::BySignature);
}

void verboseMessage(bool verbose, const QString& text) {
    if (verbose)
        writeFlushed(consoleOut(), text);
}

void failRun(const QString& text) {
    // A failure is shown, even in a second reading that shows nothing yet.
    setConsoleMuted(false);
    writeLocal8Bit(consoleErr(), text);
    exitRun(1);
}

QString systemReason(const QString& fileName, const QString& reason) {
    if (reason.isEmpty())
        return QString();
    return QCoreApplication::translate("Error", "tracomp:%1: %2\n",
                                       "%1 is a file name, %2 the reason given by the system")
        .arg(fileName, reason);
}

namespace {

// The phase of reading the file begins.
void startReading(const QString& name) {
    setOutOfMemoryMessage(
        QCoreApplication::translate("Error", "tracomp:Error: out of memory while reading \"%1\".\n",
                                    "%1 is a file name")
            .arg(name));
}

QString readingMessage(const QString& name) {
    return QCoreApplication::translate("Verbose Mode", "reading \"%1\" ...\n", "%1 is a file name")
        .arg(name);
}

} // namespace

TraceInput::TraceInput(const TraceInputFiles& files) : files_(files) {}

TraceInput::~TraceInput() = default;

void TraceInput::read() {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    const Clock::time_point start = Clock::now();
    if (shownThrough_ > 0)
        setConsoleMuted(true);
    loadConfiguration();
    const Clock::time_point configured = Clock::now();
    reader_ = std::make_unique<TraceReader>(configs_.get());
    readStaticFiles();
    checkConfiguration();
    const Clock::time_point defined = Clock::now();
    readDynamicTrace();
    summary_.configurationSeconds = seconds(start, configured);
    summary_.staticSeconds = seconds(configured, defined);
    summary_.dynamicSeconds = seconds(defined, Clock::now());
}

void TraceInput::loadConfiguration() {
    verboseMessage(files_.verbose, readingMessage(fileArgument(files_.tcfFile)));
    const QString name = fileArgument(files_.tcfFile);
    startReading(name);
    QString reason;
    configRoot_.reset(ResourceNode::read(name, reason));
    if (!configRoot_)
        failRun(QCoreApplication::translate("Error", "tracomp:Error: can't read file \"%1\"\n",
                                            "%1 is a file name")
                    .arg(name) +
                systemReason(name, reason));
    configs_ = loadTcf(configRoot_.get());
    if (!configs_)
        failRun(QCoreApplication::translate("Error", "tracomp:Error: file \"%1\" has error(s).\n",
                                            "%1 is a file name")
                    .arg(fileArgument(files_.tcfFile)));
}

void TraceInput::readStaticFiles() {
    for (const QByteArray& name : files_.tsfFiles) {
        verboseMessage(files_.verbose, readingMessage(fileArgument(name)));
        startReading(fileArgument(name));
        const size_t blocksBefore = reader_->blocks().size();
        const QString path = fileArgument(name);
        if (!reader_->readStaticFile(path))
            failStaticFile(path);
        // The diagnostics said what was wrong.
        if (errorCount != 0)
            exitRun(1);
        if (files_.verbose && reader_->blocks().size() == blocksBefore)
            writeLocal8Bit(consoleErr(),
                           QCoreApplication::translate(
                               "Warning", "tracomp:%1:warning: file contains no TSF block.\n",
                               "%1 is a file name")
                               .arg(fileArgument(name)));
    }
    if (reader_->blocks().empty())
        failRun(QCoreApplication::translate("Error",
                                            "tracomp:Error: TSF file(s) contains no TSF block.\n"));
}

// All definition blocks must belong to one configuration record.
void TraceInput::checkConfiguration() {
    const TCFConfig* current = nullptr;
    for (const TDFDefinitionBlock* block : reader_->blocks()) {
        if (!current) {
            current = block->config;
            continue;
        }
        if (block->config != current)
            failRun(QCoreApplication::translate(
                        "Error",
                        "tracomp:Error: configuration mismatch between TSF block.\n current "
                        "configuration : \"%1\".\n found configuration   : \"%2\"\n",
                        "%1 is the current configuration name, %2 the other one")
                        .arg(current->name,
                             block->config ? block->config->name : QStringLiteral("<none>")));
    }
    if (!current)
        failRun(QCoreApplication::translate(
            "Error", "tracomp:Error: no configurations match tsf block in files.\n"));
    config_ = current;
}

void TraceInput::failStaticFile(const QString& name) {
    const TraceReader::FileFailure& failure = reader_->staticFileFailure();
    // The reader said it could not open it.
    if (!failure.opened) {
        writeLocal8Bit(consoleErr(), systemReason(name, failure.reason));
        exitRun(1);
    }
    // What was read of a file that failed or changed is no definition to go on with.
    if (failure.failure == LineReader::Failure::ReadError ||
        failure.failure == LineReader::Failure::Corrupt)
        failRun(QCoreApplication::translate("Error", "tracomp:Error: can't read file \"%1\"\n",
                                            "%1 is a file name")
                    .arg(name) +
                systemReason(name, failure.reason));
    failRun(QCoreApplication::translate("Error",
                                        "tracomp:Error: file \"%1\" changed while it was read.\n",
                                        "%1 is a file name")
                .arg(name));
}

void TraceInput::readDynamicTrace() {
    if (beforeDynamicTrace_)
        beforeDynamicTrace_();
    const QString name = traceName(files_.tdfFile);
    startReading(name);
    LineReader lines;
    if (!openDynamicTrace(lines, files_.tdfFile))
        failRun(QCoreApplication::translate("Error", "tracomp:Error:can't open file \"%1\"\n",
                                            "%1 is a file name")
                    .arg(name) +
                systemReason(name, lines.errorString()));
    ProgressBar progress(consoleOut(), lines.size());
    reader_->setFileName(name);
    verboseMessage(files_.verbose, readingMessage(name));
    reader_->setListener(listener_);
    const char* begin;
    const char* end;
    // The bar counts each line handed to the reader with one line end; empty lines are not
    // counted, so that a trace holding them ends below 100 %.
    uint64_t counted = 0;
    std::uint64_t lineCount = 0;
    // A second reading shows what comes after the line the first one stopped at.
    const auto showFromHere = [this] {
        setConsoleMuted(false);
        shownThrough_ = 0;
    };
    // Read at every line: kept where the loop finds them at once.
    TraceReader& reader = *reader_;
    std::uint64_t showAfter =
        shownThrough_ > 0 ? static_cast<std::uint64_t>(shownThrough_) : UINT64_MAX;
    // Counts the line, and shows the messages of a second reading from where the first stopped.
    const auto countLine = [&] {
        ++lineCount;
        if (lineCount > showAfter) {
            showFromHere();
            showAfter = UINT64_MAX;
        }
    };
    const bool streamed = reader.streamed();
    // Whether reading stops at this line: a streamed trace that turned out to need all of it.
    const auto stopsHere = [&] {
        if (!streamed || !reader.needsWholeTrace())
            return false;
        stoppedAtLine_ = static_cast<int>(std::min<std::uint64_t>(lineCount, INT32_MAX));
        return true;
    };
    // The bar follows the lines as they are read, so it reads them here.
    std::unique_ptr<ReadAhead> ahead;
    if (files_.readAhead && !files_.progress) {
        try {
            ahead = std::make_unique<ReadAhead>(lines);
        } catch (const std::system_error&) {
            // No thread to be had: the lines are read here.
        }
    }
    if (ahead) {
        bool stopped = false;
        while (!stopped) {
            const LexedBatch* batch = ahead->next();
            if (!batch)
                break;
            for (const LexedLine& line : batch->lines) {
                countLine();
                if (line.form == LexedLine::Form::Text && batch->begin(line) == batch->end(line))
                    continue;
                reader.processLexed(line, *batch);
                if ((stopped = stopsHere()))
                    break;
            }
        }
        // The line reader is this thread's again.
        ahead.reset();
    } else {
        while (lines.next(begin, end)) {
            countLine();
            if (begin == end)
                continue;
            reader.processLine(begin, end);
            if (stopsHere())
                break;
            counted += static_cast<uint64_t>(end - begin) + 1;
            // A decoded file is measured in the compressed bytes its size counts.
            if (files_.progress)
                progress.update(lines.decoding() ? lines.fileBytesRead() : counted);
        }
    }
    if (shownThrough_ > 0)
        showFromHere();
    reader_->announceObjects();
    reader_->setListener(nullptr);
    // The run reads the trace again: what this reading found is not its result.
    if (stoppedAtLine_ > 0)
        return;
    summary_.lines = lineCount;
    summary_.bytes = lines.bytesRead();
    const LineReader::Failure failure = lines.failure();
    const QString reason = lines.errorString();
    lines.close();
    if (files_.progress)
        consoleOut() << "\n";
    // What was read of a file that failed or changed is no trace to fold.
    if (failure == LineReader::Failure::ReadError || failure == LineReader::Failure::Corrupt)
        failRun(QCoreApplication::translate("Error", "tracomp:Error: can't read file \"%1\"\n",
                                            "%1 is a file name")
                    .arg(name) +
                systemReason(name, reason));
    if (failure == LineReader::Failure::Changed)
        failRun(QCoreApplication::translate(
                    "Error", "tracomp:Error: file \"%1\" changed while it was read.\n",
                    "%1 is a file name")
                    .arg(name));
    if (errorCount != 0)
        failRun(QCoreApplication::translate("Error", "tracomp:Error(s) detected, aborting.\n"));
}
