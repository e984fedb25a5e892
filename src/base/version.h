// The version text that both programs print: the product, the tool, the version from the build,
// and the legal notice.
#pragma once

#include <QString>

#include <ostream>

// Writes the version text on the standard error stream, naming the tool by its title (tracomp's
// when none is given).
void printVersion(const QString& tool = QString());
// The same on the stream given: --version writes it on the standard output.
void writeVersion(std::ostream& stream, const QString& tool = QString());
