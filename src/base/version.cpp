/*
 * Fills a translated template of five places with titles, version and legal notice, and writes it
 * to a stream.
 */
#include "version.h"

#include "console.h"
#include "korvident.h"

#include <QCoreApplication>

#ifndef TRACOMP_VERSION
#error "TRACOMP_VERSION must come from the build"
#endif

void printVersion(const QString& tool) {
    writeVersion(consoleErr(), tool);
}

void writeVersion(std::ostream& stream, const QString& tool) {
    // A null tool takes the default title; an empty one that is not null is printed as given.
    writeLocal8Bit(stream,
                   QCoreApplication::translate("tracomp", "\n%1 %2 %3\n%4 %5\n")
                       .arg(productTitle(), tool.isNull() ? toolTitle() : tool,
                            QString(TRACOMP_VERSION), legalNoticeFirst(), legalNoticeSecond()));
}
