// The command line of tracomp.
//
// Input files are recognised by their extension (.tcf, .tsf, .tdf); a handful of short options
// set the output file, the longest loop pattern and the console output, and a few long ones the
// threads and the summary of the run. File names are kept byte for byte as they were given.
#pragma once

#include "inputoptions.h"

#include <QByteArray>

#include <ostream>
#include <vector>

class TracompOptions : public InputFileOptions {
public:
    explicit TracompOptions(const char* programName);

    // Prints the usage and version texts on the standard error stream and ends the run with
    // status 1 (-h); --help prints them on the standard output and ends it with status 0.
    [[noreturn]] void usage() override;
    void writeUsage(std::ostream& stream) const;
    void parseArgument(const QByteArray& word) override;
    void checkArguments() override;

    // The option words taken, in the order a word is compared with them: the usage text and
    // the manual page list these.
    static std::vector<QByteArray> optionWords();

    QByteArray outputFile; // null when not given
    int maxPatternLength = 100;
    bool verbose = false;
    bool progress = false;
    bool compact = false;
    // Threads the run may use at once; 0 lets it use those that make it faster.
    int threads = 0;
    // The summary of the run as JSON; null for none.
    QByteArray statsFile;
    // Keep the clock: time stamps with -C, loop durations in a folded trace.
    bool time = false;

    static constexpr int maxThreads = 1024;

private:
    // The word that asked for the threads, for its message.
    QByteArray threadsWord_;
};
