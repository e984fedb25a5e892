// Reading the input of a run: the configuration, the static trace files and the dynamic trace.
//
// Every program of the suite reads its three kinds of input the same way, with the same
// verbose messages, diagnostics and stops, so the phases live here once: configuration,
// static files (stopping after a file that counted errors), the check that all definition
// blocks belong to one configuration, and the dynamic trace line by line. A failing phase
// prints its message and ends the run (RunExit).
#pragma once

#include "config.h"
#include "linereader.h"
#include "reader.h"
#include "resourcefile.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct TraceInputFiles {
    QByteArray tcfFile;
    std::vector<QByteArray> tsfFiles;
    QByteArray tdfFile;
    bool verbose = false;
    bool progress = false;
    // The dynamic trace is read and lexed on a thread of its own, ahead of the reader
    // (readahead.h); never with progress bars, which follow the reading line by line.
    bool readAhead = false;
};

// What the reading took, for a summary of the run.
struct TraceInputSummary {
    // Lines of the dynamic trace, empty ones included, and its bytes.
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    // Wall time of each phase, in seconds.
    double configurationSeconds = 0;
    double staticSeconds = 0;
    double dynamicSeconds = 0;
};

class TraceInput {
public:
    explicit TraceInput(const TraceInputFiles& files);
    ~TraceInput();
    TraceInput(const TraceInput&) = delete;
    TraceInput& operator=(const TraceInput&) = delete;

    // Told about the objects of the dynamic trace as they are read (tracelistener.h); null
    // for none.
    void setListener(TraceListener* listener) { listener_ = listener; }
    // Called once the static files are read and checked, before the dynamic trace is opened:
    // where a run that writes while it reads opens its output.
    void setBeforeDynamicTrace(std::function<void()> call) {
        beforeDynamicTrace_ = std::move(call);
    }
    // The reading of the dynamic trace stopped where the reader needed the whole trace in
    // memory (TraceReader::needsWholeTrace), at this line; 0 when it did not.
    int stoppedAtLine() const { return stoppedAtLine_; }
    // A second reading of a trace whose first stopped at that line: nothing is shown before
    // the line that follows it, which the first reading has shown already.
    void setShownThroughLine(int line) { shownThrough_ = line; }

    // All phases in order.
    void read();

    TraceReader& reader() { return *reader_; }
    const TraceInputSummary& summary() const { return summary_; }
    // The configuration that every definition block selected.
    const TCFConfig* config() const { return config_; }

private:
    void loadConfiguration();
    void readStaticFiles();
    // Ends the run for a static file that was not read to its end, with the reason.
    [[noreturn]] void failStaticFile(const QString& name);
    void checkConfiguration();
    void readDynamicTrace();

    TraceInputFiles files_;
    ResourceTree configRoot_;
    // Outlives the reader, which points into it.
    std::unique_ptr<TCFConfigList> configs_;
    std::unique_ptr<TraceReader> reader_;
    const TCFConfig* config_ = nullptr;
    TraceListener* listener_ = nullptr;
    std::function<void()> beforeDynamicTrace_;
    int stoppedAtLine_ = 0;
    int shownThrough_ = 0;
    TraceInputSummary summary_;
};

// The name that stands for the standard input as the dynamic trace, and for the standard
// output as the output file.
constexpr const char* standardStream = "-";

// "reading "<file>" ...", and the other messages of the run, for programs that add phases.
QString fileArgument(const QByteArray& name);
// The dynamic trace's name in messages: "<stdin>" for the standard input.
QString traceName(const QByteArray& name);
// Opens the dynamic trace: the standard input for "-", a file of a compressed form by its
// name, and by its first bytes a name that tells nothing (a pipe such as /dev/fd/63).
bool openDynamicTrace(LineReader& lines, const QByteArray& name);
void verboseMessage(bool verbose, const QString& text);
[[noreturn]] void failRun(const QString& text);
// The line that follows the message of a failure of the system, "tracomp:<file>: <reason>";
// empty when the system gave no reason.
QString systemReason(const QString& fileName, const QString& reason);
