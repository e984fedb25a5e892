/*
 * Opens the output on construction and puts it in place on commit, turning a failure of either
 * into a message that ends the run. Callers write through stream() between the two steps.
 */
#include "outputfile.h"

#include "traceinput.h"

#include <QCoreApplication>

OutputFile::OutputFile(const QString& name, bool verbose) : name_(name) {
    if (!output_.open(name))
        failRun(QCoreApplication::translate("Error",
                                            "tracomp:Error: can't open file \"%1\" for writing.\n",
                                            "%1 is a file name")
                    .arg(name));
    verboseMessage(verbose, QCoreApplication::translate("Verbose Mode", "writing \"%1\" ...\n",
                                                        "%1 is a file name")
                                .arg(name));
}

void OutputFile::commit() {
    // Both values go into one arg call, so a "%2" inside the file name is not itself replaced.
    if (!output_.commit())
        failRun(QCoreApplication::translate("Error", "tracomp:Error: can't write file \"%1\": %2\n",
                                            "%1 is a file name, %2 the reason given by the system")
                    .arg(name_, output_.errorString()));
}
