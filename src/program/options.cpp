/*
 * Cuts a command line or an option file into words and passes each to the derived class's
 * parseArgument. For a file, readOptionFile checks and reads it, readOptionText sets the context
 * for messages, and splitWords finds the words; a parseArgument that calls readOptionFile starts
 * the same path one level deeper. The file name, line and expected are single members that each
 * level overwrites, so they are saved on entry and put back at the end. A failure prints its
 * message with that context and ends the run.
 */
#include "options.h"

#include "console.h"
#include "exit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

Options::Options(const char* programName) : programName(programName) {}

Options::~Options() {
    expected = 0;
}

Options::Context Options::saveContext() const {
    return Context{optionFileName_, optionFileLine_, expected};
}

void Options::restoreContext(const Context& context) {
    optionFileName_ = context.fileName;
    optionFileLine_ = context.line;
    expected = context.expected;
}

void Options::parse(int argc, char** argv) {
    const Context saved = saveContext();
    optionFileName_ = QByteArray();
    optionFileLine_ = 0;
    expected = 0;
    for (int i = 1; i < argc; ++i)
        parseArgument(QByteArray(argv[i]));
    // Runs before the context is put back, so the check still sees in expected whether the last
    // word left an option waiting for its argument.
    checkArguments();
    restoreContext(saved);
}

void Options::printMessage(std::ostream& stream, const QString& message) const {
    QString text;
    if (programName)
        text = QString::fromLocal8Bit(programName) + ":";
    if (!optionFileName_.isNull())
        text +=
            QString::fromLocal8Bit(optionFileName_) + ":" + QString::number(optionFileLine_) + ":";
    writeLocal8Bit(stream, text + message);
}

void Options::reportUnknownState() const {
    printMessage(consoleErr(),
                 QCoreApplication::translate("Internal Error",
                                             "Internal Error: unhandled 'opt_is' case (%1)\n",
                                             "%1 is a number")
                     .arg(expected));
}

void Options::fail(const QString& message) const {
    printMessage(consoleErr(), message);
    exitRun(1);
}

void Options::readOptionFile(const QByteArray& fileName) {
    const QString name = QString::fromLocal8Bit(fileName);
    // Each option file read is a level of recursion, and holds its content until its end.
    if (openOptionFiles_.size() == maxOptionFileDepth)
        fail(QCoreApplication::translate("Error", "Error: option files nest more than %1 deep\n",
                                         "%1 is a number")
                 .arg(maxOptionFileDepth));
    QFile file(name);
    // A directory is never opened, so the file object holds no error for it and the reason is made
    // from EISDIR instead.
    const bool directory = QFileInfo(file).isDir();
    if (directory || !file.open(QIODevice::ReadOnly)) {
        printMessage(consoleErr(),
                     QCoreApplication::translate("Error", "Error:can't open option file \"%1\"\n",
                                                 "%1 is a file name")
                         .arg(name));
        fail(systemReason(name, directory ? qt_error_string(EISDIR) : file.errorString()));
    }
    // Links and relative parts are resolved, so a file that is reached again under another
    // spelling is still found in the list.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (std::find(openOptionFiles_.begin(), openOptionFiles_.end(), canonical) !=
        openOptionFiles_.end())
        fail(QCoreApplication::translate(
                 "Error",
                 "Error: option file \"%1\" names itself, directly or through other option "
                 "files\n",
                 "%1 is a file name")
                 .arg(name));
    const QByteArray content = readBounded(file, name);
    file.close();
    // Noted before its words are parsed, so a file stands ahead of those it names.
    optionFiles_.push_back(fileName);

    // On the list only while its words are parsed, which makes the list's size the nesting depth:
    // a file named on the command line finds 0 entries, the 200th level finds 199, and the 201st
    // is refused.
    openOptionFiles_.push_back(canonical);
    readOptionText(content, fileName);
    openOptionFiles_.pop_back();
}

// A device such as /dev/zero never ends: no more than one byte past the limit is read.
QByteArray Options::readBounded(QFile& file, const QString& name) const {
    QByteArray content;
    for (;;) {
        // The first pass asks for 1048577 bytes; with 1048576 held, one more is asked for, and
        // getting none means the file just fits. The request never falls to 0, which would look
        // like the end of the file.
        const QByteArray piece = file.read(maxOptionFileSize + 1 - content.size());
        // Tested before the piece, because a failed read also gives an empty one and would pass
        // for the end of the file.
        if (file.error() != QFileDevice::NoError) {
            printMessage(consoleErr(),
                         QCoreApplication::translate(
                             "Error", "Error: can't read option file \"%1\"\n", "%1 is a file name")
                             .arg(name));
            fail(systemReason(name, file.errorString()));
        }
        if (piece.isEmpty())
            return content;
        content += piece;
        if (content.size() > maxOptionFileSize)
            fail(QCoreApplication::translate("Error",
                                             "Error: option file \"%1\" is larger than 1 MiB\n",
                                             "%1 is a file name")
                     .arg(name));
    }
}

// Both values go in with one arg call, so a "%2" inside the file name is not replaced.
QString Options::systemReason(const QString& fileName, const QString& reason) {
    return QCoreApplication::translate("Error", "%1: %2\n",
                                       "%1 is a file name, %2 the reason given by the system")
        .arg(fileName, reason);
}

void Options::readOptionText(const QByteArray& content, const QByteArray& fileName) {
    // Unlike the name and line, expected is not reset here: a value other than 0 on entry applies
    // to the file's first word, and with an empty file it ends the run below.
    const Context saved = saveContext();
    optionFileName_ = fileName;
    optionFileLine_ = 1;
    splitWords(content);
    // An option still waiting for its argument would otherwise be dropped without a word when
    // the outer context is restored.
    if (expected != 0)
        fail(QCoreApplication::translate("Error", "Error: missing argument for last option\n"));
    restoreContext(saved);
}

void Options::splitWords(const QByteArray& content) {
    QByteArray word;
    auto takeWord = [&]() {
        if (word.isEmpty())
            return;
        parseArgument(word);
        word.clear();
    };
    auto addByte = [&](char c) {
        if (word.size() == maxWordLength)
            fail(QCoreApplication::translate("Error", ":Error option too long.\n"));
        word.append(c);
    };
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content[i];
        switch (c) {
        case ' ':
        case '\t':
        case '\r':
            takeWord();
            break;
        case '\n':
            // The word is taken before the line is counted, so its messages name the line it
            // stands on.
            takeWord();
            ++optionFileLine_;
            break;
        case '"':
        case '\'':
            break;
        // A backslash that is the last byte of the content is dropped.
        case '\\':
            // The next byte belongs to the word whatever it is; an escaped line feed does not
            // start a new line.
            if (i + 1 < content.size())
                addByte(content[++i]);
            break;
        default:
            addByte(c);
            break;
        }
    }
    // The last word may end with the content, without a line end.
    takeWord();
}
