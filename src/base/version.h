// The version text that both programs print: the product, the tool, the version from the build,
// and the legal notice.
#pragma once

#include <QString>

// Writes the version text on the standard error stream, naming the tool by its title (tracomp's
// when none is given).
void printVersion(const QString& tool = QString());
