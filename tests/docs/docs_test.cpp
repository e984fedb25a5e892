// The documentation names the options each program takes, no more and no fewer, and the
// manual pages carry the programs' version.
//
// Each program's options come from its option table (the words its parser compares a word
// with); each place that lists them is read as written: the manual page's synopsis and its
// OPTIONS entries, the usage text's first line and its option lines, the synopsis and the
// option table of the README or of the program's own page in docs/.
#include "console.h"
#include "exit.h"
#include "tdfview_options.h"
#include "tracomp_options.h"
#include "version.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace {

using Words = std::set<std::string>;

QString fileText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString sourceFile(const char* path) {
    return fileText(QStringLiteral(TRACOMP_SOURCE_DIR "/") + QLatin1String(path));
}

// The manual page as the build configured it.
QString manualPage(const std::string& program) {
    return fileText(QStringLiteral(TRACOMP_BUILD_DIR "/docs/") + QString::fromStdString(program) +
                    QStringLiteral(".1"));
}

// Words that are options: a dash or two and letters, not inside another word.
Words optionsIn(const QString& text) {
    static const QRegularExpression option(QStringLiteral("(?<![\\w.-])(--?[A-Za-z]+)(?![\\w.])"));
    Words words;
    for (auto match = option.globalMatch(text); match.hasNext();)
        words.insert(match.next().captured(1).toStdString());
    return words;
}

// The lines of a section of a manual page, roff's \- read as a dash.
QStringList section(const QString& page, const QString& name) {
    QStringList lines;
    bool inside = false;
    for (QString line : page.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".SH "))) {
            inside = line.mid(4).trimmed() == name;
            continue;
        }
        if (inside)
            lines << line.replace(QLatin1String("\\-"), QLatin1String("-"));
    }
    return lines;
}

Words manualSynopsis(const QString& page) {
    return optionsIn(section(page, QStringLiteral("SYNOPSIS")).join(QLatin1Char(' ')));
}

// The word that heads each entry: the line after .TP.
Words manualEntries(const QString& page) {
    Words words;
    const QStringList lines = section(page, QStringLiteral("OPTIONS"));
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == QLatin1String(".TP"))
            words.insert(lines[i + 1].section(QLatin1Char(' '), 1, 1).toStdString());
    return words;
}

std::string usageText(const std::function<void()>& usage) {
    std::ostringstream out;
    std::ostringstream err;
    {
        ConsoleCapture console(out, err);
        try {
            usage();
        } catch (const RunExit&) {
        }
    }
    return err.str();
}

// The option lines, " -o file.tdf: ...", each named by its first word.
Words usageEntries(const QString& usage) {
    Words words;
    for (const QString& line : usage.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(" -")))
            words.insert(line.mid(1)
                             .section(QRegularExpression(QStringLiteral("[ :]")), 0, 0)
                             .toStdString());
    return words;
}

// The synopsis in a Markdown page: the line of a code block that starts with the program's
// name and a blank.
Words markdownSynopsis(const QString& page, const std::string& program) {
    const QString start = QString::fromStdString(program) + QLatin1Char(' ');
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (line.startsWith(start))
            return optionsIn(line);
    return {};
}

// The first words of the rows of the option table: | `-o file.tdf` | ... or | `-h`, `-v` |.
Words markdownTable(const QString& page) {
    static const QRegularExpression cell(QStringLiteral("`(--?[A-Za-z]+)[^`]*`"));
    Words words;
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("| `-")))
            continue;
        // A pipe escaped inside a cell is no column border.
        const QString first = QString(line)
                                  .replace(QLatin1String("\\|"), QLatin1String("/"))
                                  .section(QLatin1Char('|'), 1, 1);
        for (auto match = cell.globalMatch(first); match.hasNext();)
            words.insert(match.next().captured(1).toStdString());
    }
    return words;
}

Words taken(const std::vector<QByteArray>& optionWords) {
    Words words;
    for (const QByteArray& word : optionWords)
        words.insert(word.toStdString());
    return words;
}

std::string listed(const Words& words) {
    std::string text;
    for (const std::string& word : words)
        text += " " + word;
    return text;
}

struct Program {
    std::string name;
    Words options;
    std::string usage;
    // The Markdown page with its synopsis and option table.
    const char* page;
};

std::vector<Program> programs() {
    return {
        {"tracomp", taken(TracompOptions::optionWords()),
         usageText([] { TracompOptions("tracomp").usage(); }), "README.md"},
        {"tdfview", taken(TdfviewOptions::optionWords()),
         usageText([] { TdfviewOptions("tdfview").usage(); }), "docs/tdfview.md"},
    };
}

TEST(Documentation, EveryListOfOptionsNamesTheOptionsTheProgramTakes) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.name + " takes" + listed(program.options));
        ASSERT_GE(program.options.size(), 5u);
        const QString page = manualPage(program.name);
        const QString usage = QString::fromStdString(program.usage);
        const QString markdown = sourceFile(program.page);
        const struct {
            const char* where;
            Words words;
        } lists[] = {
            {"manual page, synopsis", manualSynopsis(page)},
            {"manual page, OPTIONS", manualEntries(page)},
            {"usage text, first line", optionsIn(usage.section(QLatin1Char('\n'), 0, 0))},
            {"usage text, option lines", usageEntries(usage)},
            {"Markdown synopsis", markdownSynopsis(markdown, program.name)},
            {"Markdown option table", markdownTable(markdown)},
        };
        for (const auto& list : lists)
            EXPECT_EQ(listed(list.words), listed(program.options)) << list.where;
    }
}

TEST(Documentation, TheManualPagesCarryTheVersion) {
    std::string version;
    {
        std::ostringstream out;
        std::ostringstream err;
        ConsoleCapture console(out, err);
        printVersion();
        version = err.str();
    }
    static const QRegularExpression number(QStringLiteral("\\b\\d+(\\.\\d+)+\\b"));
    const QString found = number.match(QString::fromStdString(version)).captured(0);
    ASSERT_FALSE(found.isEmpty()) << version;
    for (const char* program : {"tracomp", "tdfview"}) {
        const QString head = manualPage(program).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(head.startsWith(QLatin1String(".TH ")) &&
                    head.contains(QStringLiteral("\"tracomp %1\"").arg(found)))
            << program << ": " << head.toStdString();
    }
}

} // namespace
