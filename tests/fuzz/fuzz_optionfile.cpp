// Fuzzes the option-file reader: any bytes must split into words without crashing, each word
// at most the longest allowed, and a failure must end the run through RunExit only.
#include "exit.h"
#include "options.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "console.h"

namespace {

// Records nothing but checks what the tokenizer hands over; never opens files, so that fuzz
// input cannot make it read the machine's files or wait on a terminal.
class CheckingOptions : public Options {
public:
    CheckingOptions() : Options("fuzz") {}
    void usage() override { exitRun(1); }
    void parseArgument(const QByteArray& word) override {
        if (word.isEmpty() || word.size() > maxWordLength)
            std::abort();
        // Keep one option waiting for its argument now and then, as -o does.
        expected = word == "-o" ? 1 : 0;
    }
    void checkArguments() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ostringstream out, err;
    ConsoleCapture capture(out, err);
    CheckingOptions options;
    try {
        options.readOptionText(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
            "fuzz.opt");
    } catch (const RunExit& exit) {
        if (exit.status != 1)
            std::abort();
    }
    return 0;
}
