// The command line of tdfview.
//
// The input files are named as for tracomp, by their extension; the options choose the diagram
// file, its format and the window of the trace to draw. The words shared with tracomp (-v,
// -vb, -fopt, -h, -version, --help, --version and the file names) behave exactly as they do
// there, and give the same messages.
#pragma once

#include "inputoptions.h"

#include <QByteArray>

#include <cstdint>
#include <ostream>
#include <vector>

enum class DiagramFormat { Svg, PlantUml, Mermaid };

class TdfviewOptions : public InputFileOptions {
public:
    explicit TdfviewOptions(const char* programName);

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
    DiagramFormat format = DiagramFormat::Svg;
    // First event drawn, counted from 0, and how many; without --count, up to the end.
    uint64_t from = 0;
    uint64_t count = 0;
    bool countGiven = false;
    bool verbose = false;
    bool progress = false;

private:
    uint64_t eventNumber(const QByteArray& word, const char* option);
};
