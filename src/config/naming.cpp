/*
 * Builds display names for instances and loops from a pattern and a list of arguments. fromList
 * turns a resource list into both: the first string is the pattern, and the rest are literals or
 * keywords standing for values known only when a name is made. The name methods then walk the
 * arguments in order, each filling the lowest marker still left, so argument order decides which
 * marker gets which value.
 */
#include "naming.h"

#include "diagnostics.h"
#include "resourcefile.h"

#include <QCoreApplication>

namespace {

// Maps an identifier as written in a list to the kind of value it stands for.
struct KeywordArgument {
    const char* name;
    TCFNaming::ArgumentKind kind;
};

const KeywordArgument keywords[] = {{"D_OCCURENCE", TCFNaming::ArgumentKind::Occurrence},
                                    {"STATIC_NAME", TCFNaming::ArgumentKind::StaticName},
                                    {"LOOP_ID", TCFNaming::ArgumentKind::LoopId},
                                    {"LOOP_REPEAT", TCFNaming::ArgumentKind::LoopRepeat},
                                    {"LOOP_NUMBER", TCFNaming::ArgumentKind::LoopNumber}};

// Replaces every occurrence of the lowest-numbered place marker (%1 to %99) with value, the way
// QString::arg does, but stays silent when no marker is left: a naming list may carry more
// values than its pattern has markers.
void fillLowestMarker(QString& text, const QString& value) {
    // 100 is one above the highest two-digit marker and so means that none was found.
    int lowest = 100;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%' || !text[i + 1].isDigit())
            continue;
        // At most two digits are read, so "%123" is marker 12 followed by a 3. Marker 0 is not
        // counted.
        int number = text[i + 1].digitValue();
        if (i + 2 < text.size() && text[i + 2].isDigit())
            number = number * 10 + text[i + 2].digitValue();
        if (number >= 1 && number < lowest)
            lowest = number;
    }
    if (lowest == 100)
        return;
    // With "%2-%1-%1", the value "a" gives "%2-a-a" and the next value "b" gives "b-a-a". The text
    // is scanned afresh on each call, so a marker inside an inserted value takes part in the next
    // one.
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1].isDigit()) {
            int number = text[i + 1].digitValue();
            qsizetype length = 2;
            if (i + 2 < text.size() && text[i + 2].isDigit()) {
                number = number * 10 + text[i + 2].digitValue();
                length = 3;
            }
            if (number == lowest) {
                result += value;
                // Skips the marker less one character, which the loop's own ++i covers. Other
                // markers are copied one character at a time.
                i += length - 1;
                continue;
            }
        }
        result += text[i];
    }
    text = result;
}

} // namespace

std::unique_ptr<TCFNaming> TCFNaming::fromList(ResourceList* list, const QString& key) {
    auto naming = std::make_unique<TCFNaming>();
    ResourceNode* first = list ? list->value() : nullptr;
    // An empty list, or one that doesn't start with a string, is not an error here: the result has
    // no pattern and no arguments.
    if (!first || !first->toString())
        return naming;
    naming->pattern = first->toString()->value();
    for (ResourceNode* element = first->next(); element; element = element->next()) {
        if (ResourceString* literal = element->toString()) {
            naming->arguments.push_back({ArgumentKind::Literal, literal->value()});
            continue;
        }
        if (ResourceIdentifier* identifier = element->toIdentifier()) {
            const KeywordArgument* found = nullptr;
            for (const KeywordArgument& keyword : keywords) {
                if (identifier->value() == QLatin1String(keyword.name))
                    found = &keyword;
            }
            if (!found) {
                reportError(QCoreApplication::translate(
                                "Load TCF", "unknown identifier into %1 list", "%1 is a list name")
                                .arg(key),
                            element->srcFileName(), element->line(), element->column());
                // The first bad element ends the reading and discards the arguments gathered so
                // far. Null tells the caller that an error was reported.
                return nullptr;
            }
            // Keywords carry no text; the value is supplied when a name is made.
            naming->arguments.push_back({found->kind, QString()});
            continue;
        }
        reportError(QCoreApplication::translate("Load TCF",
                                                "unhandled resource type (%1) into %2 list",
                                                "%1 is a number, %2 a string")
                        .arg(QString::number(static_cast<int>(element->type())), key),
                    element->srcFileName(), element->line(), element->column());
        return nullptr;
    }
    return naming;
}

QString TCFNaming::instanceName(int occurrence, const QString& staticName) const {
    if (pattern.isNull())
        return QString();
    // Works on a copy, so one naming can serve many instances.
    QString name = pattern;
    for (const Argument& argument : arguments) {
        switch (argument.kind) {
        case ArgumentKind::Literal:
            fillLowestMarker(name, argument.literal);
            break;
        case ArgumentKind::Occurrence:
            fillLowestMarker(name, QString::number(occurrence));
            break;
        case ArgumentKind::StaticName:
            fillLowestMarker(name, staticName);
            break;
        // Loop keywords use up no marker here, so the next argument takes it: "%1" with LOOP_ID
        // then STATIC_NAME shows the static name.
        default:
            break;
        }
    }
    return name;
}

QString TCFNaming::loopName(int loopNumber, const QString& loopPath, unsigned iterations) const {
    if (pattern.isNull())
        return QString();
    QString name = pattern;
    for (const Argument& argument : arguments) {
        switch (argument.kind) {
        case ArgumentKind::Literal:
            fillLowestMarker(name, argument.literal);
            break;
        case ArgumentKind::LoopId:
            fillLowestMarker(name, loopPath);
            break;
        case ArgumentKind::LoopRepeat:
            fillLowestMarker(name, QString::number(iterations));
            break;
        case ArgumentKind::LoopNumber:
            fillLowestMarker(name, QString::number(loopNumber));
            break;
        // The instance keywords are passed over in the same way when a loop is named.
        default:
            break;
        }
    }
    return name;
}

// Untranslated, occurrence 3 gives "obj3:?".
QString modelessInstanceName(int occurrence) {
    return QCoreApplication::translate("Naming", "obj%1:?",
                                       "%1 is an occurence number, result is for modeless "
                                       "instance and it's displayed in trace viewer")
        .arg(occurrence);
}
