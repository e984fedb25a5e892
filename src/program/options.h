// A small framework for command lines and option files.
//
// Options hands every word of the command line to parseArgument, one at a time, in order; a
// derived class decides what each word means and keeps the settings. An option file stands in
// for any part of the command line: its words are handed over exactly like command-line words,
// and while it is read, messages name the file and line they come from.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <ostream>
#include <vector>

class QFile;

class Options {
public:
    explicit Options(const char* programName);
    virtual ~Options();

    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // Prints the usage text and ends the run.
    virtual void usage() = 0;
    virtual void parseArgument(const QByteArray& word) = 0;
    virtual void checkArguments() = 0;

    // Hands every word after the program name to parseArgument, then checks the result.
    void parse(int argc, char** argv);

    // Reads the words of an option file and hands each to parseArgument. Ends the run when the
    // file cannot be opened or read, is larger than maxOptionFileSize, holds a word that is
    // too long, is already being read (an option file that names itself, directly or through
    // others) or would be read inside maxOptionFileDepth others.
    void readOptionFile(const QByteArray& fileName);

    // Hands the words of an option file's content to parseArgument, with messages naming
    // fileName and the line of each word.
    void readOptionText(const QByteArray& content, const QByteArray& fileName);

    // "<program>:[<option file>:<line>:]<message>", in the locale's encoding; no line end added.
    void printMessage(std::ostream& stream, const QString& message) const;

    // Longest word of an option file; one character more ends the run.
    static constexpr int maxWordLength = 1023;
    // Largest option file, in bytes, and the most option files read one inside the other.
    static constexpr qsizetype maxOptionFileSize = qsizetype(1) << 20;
    static constexpr std::size_t maxOptionFileDepth = 200;

    // The option files read, as they were named, in the order they were opened.
    const std::vector<QByteArray>& optionFiles() const { return optionFiles_; }

protected:
    // Prints message on the standard error stream through printMessage and ends the run with
    // status 1.
    [[noreturn]] void fail(const QString& message) const;
    // For the state a derived parseArgument does not know, a fault of the program: reports it
    // and lets parsing go on.
    void reportUnknownState() const;

    // What the next word is taken as: 0 is an option or a file name; derived classes define the
    // other values.
    int expected = 0;
    const char* programName;

private:
    struct Context {
        QByteArray fileName; // null outside option files
        int line = 0;
        int expected = 0;
    };
    Context saveContext() const;
    void restoreContext(const Context& context);
    void splitWords(const QByteArray& content);
    QByteArray readBounded(QFile& file, const QString& name) const;
    // "<file>: <reason>", the line after a failure of the system.
    static QString systemReason(const QString& fileName, const QString& reason);

    QByteArray optionFileName_;
    int optionFileLine_ = 0;
    // Canonical paths of the option files being read, outermost first.
    std::vector<QString> openOptionFiles_;
    std::vector<QByteArray> optionFiles_;
};

// One word of a program's table of options, and what it means to the program.
template <typename Option> struct OptionWord {
    const char* word;
    Option option;
};

// The words of a table of options, in its order.
template <typename Option, std::size_t count>
std::vector<QByteArray> wordsOf(const OptionWord<Option> (&table)[count]) {
    std::vector<QByteArray> words;
    for (const OptionWord<Option>& entry : table)
        words.emplace_back(entry.word);
    return words;
}

// The entry of the table that the word names, or null.
template <typename Option, std::size_t count>
const OptionWord<Option>* findOption(const OptionWord<Option> (&table)[count],
                                     const QByteArray& word) {
    for (const OptionWord<Option>& entry : table) {
        if (word == entry.word)
            return &entry;
    }
    return nullptr;
}
