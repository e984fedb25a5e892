// The command line of tracomp.
//
// Input files are recognised by their extension (.tcf, .tsf, .tdf); a handful of short options
// set the output file, the longest loop pattern and the console output. File names are kept
// byte for byte as they were given.
#pragma once

#include "inputoptions.h"

#include <QByteArray>

#include <vector>

class TracompOptions : public InputFileOptions {
public:
    explicit TracompOptions(const char* programName);

    // Prints the usage and version texts on the standard error stream and ends the run with
    // status 1.
    [[noreturn]] void usage() override;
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
    // Keep the clock: time stamps with -C, loop durations in a folded trace.
    bool time = false;
};

