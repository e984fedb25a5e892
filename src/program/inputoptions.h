// The input files of a command line.
//
// Every program of the suite takes its configuration, static and dynamic trace files the same
// way: a word is a file of the kind its extension names, with the same messages for a second
// configuration or dynamic trace and for a missing one. Options holds the word handling; this
// class the files and their checks, which the programs' own options extend.
#pragma once

#include "options.h"

#include <QByteArray>

#include <vector>

class InputFileOptions : public Options {
public:
    QByteArray tcfFile; // null when not given
    QByteArray tdfFile; // null when not given
    std::vector<QByteArray> tsfFiles;

protected:
    using Options::Options;

    // Takes a word that is no option as a file, by its extension, which a compressed form's
    // suffix may follow (.tdf.zst). "-" is the standard input as the dynamic trace, and so is
    // a pipe or device of any name (/dev/fd/63). A word of no known kind that begins with a
    // dash ends the run as an unknown option, one that does not as an unknown file type.
    void addFile(const QByteArray& word);
    // An option still waiting for its argument, then a missing configuration, static or
    // dynamic trace file, each end the run with its message.
    void checkInputFiles() const;

private:
    void failUnknownOption(const QByteArray& word) const;
    void setDynamicTrace(const QByteArray& word);
};
