// tdfexpand: prints a dynamic trace as the plain sequence of its events, loops unrolled.
//
//   tdfexpand [--limit N] [--times] [--loop-times <input.tdf>] <file.tcf> <file.tsf>...
//             <file.tdf>
//
// With --times each line ends with the event's time and heap size. With --loop-times the
// trace is a folded one, and nothing is printed but the count of loops whose time statistics
// line agrees exactly with the times that the input's events give their iterations; the first
// that does not is printed on the standard error stream, with status 4.
//
// Reads the three kinds of input as tracomp does, then prints the events of the trace with
// every loop statement expanded, one line each, in the canonical form of expansion.h. A trace
// that would unroll to more than the limit (10 million by default) is refused with status 2
// before anything is printed, since a single loop statement can ask for billions; where the
// reader resolved a return or a deletion otherwise than the unrolled sequence says, the status
// is 3. The new-trace statement that heads a folded trace is no event. Reading errors end the
// run with status 1.
#include "exit.h"
#include "expansion.h"
#include "reader.h"
#include "traceinput.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t defaultLimit = 10000000;

int usage() {
    std::fprintf(stderr, "usage: tdfexpand [--limit N] [--times] [--loop-times <input.tdf>] "
                         "<file.tcf> <file.tsf>... <file.tdf>\n");
    return 2;
}

bool endsWith(const std::string& word, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return word.size() > length && word.compare(word.size() - length, length, suffix) == 0;
}

int expandMain(int argc, char** argv) {
    uint64_t limit = defaultLimit;
    TraceInputFiles files;
    bool times = false;
    QByteArray loopTimesInput;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--times") {
            times = true;
        } else if (word == "--loop-times" && i + 1 < argc) {
            loopTimesInput = QByteArray(argv[++i]);
        } else if (word == "--limit" && i + 1 < argc) {
            char* end = nullptr;
            limit = std::strtoull(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0')
                return usage();
        } else if (endsWith(word, ".tcf") && files.tcfFile.isNull()) {
            files.tcfFile = QByteArray(argv[i]);
        } else if (endsWith(word, ".tsf")) {
            files.tsfFiles.emplace_back(argv[i]);
        } else if (endsWith(word, ".tdf") && files.tdfFile.isNull()) {
            files.tdfFile = QByteArray(argv[i]);
        } else {
            return usage();
        }
    }
    if (files.tcfFile.isNull() || files.tsfFiles.empty() || files.tdfFile.isNull())
        return usage();

    if (!loopTimesInput.isNull()) {
        TraceInputFiles inputFiles = files;
        inputFiles.tdfFile = loopTimesInput;
        TraceInput original(inputFiles);
        original.read();
        const std::vector<uint64_t> inputTimes = eventTimes(original.reader().objects(), limit);
        TraceInput folded(files);
        folded.read();
        uint64_t loops = 0;
        const std::string problem = checkLoopTimes(folded.reader().objects(), inputTimes, loops);
        if (!problem.empty()) {
            std::fprintf(stderr, "tdfexpand: %s: %s\n", files.tdfFile.constData(), problem.c_str());
            return 4;
        }
        std::printf("%llu loops\n", static_cast<unsigned long long>(loops));
        return 0;
    }

    TraceInput input(files);
    input.read();
    const ChunkedList<TDFObject*>& objects = input.reader().objects();

    bool written = true;
    const Expansion expansion = expandTrace(
        objects, limit,
        [&written](const std::string& text) {
            written = written && std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        },
        times);
    if (expansion.tooLarge) {
        std::fprintf(stderr, "tdfexpand: the loops of %s unroll to more than %llu events\n",
                     files.tdfFile.constData(), static_cast<unsigned long long>(limit));
        return 2;
    }
    if (std::fflush(stdout) != 0 || !written) {
        std::fprintf(stderr, "tdfexpand: can't write the standard output\n");
        return 1;
    }
    if (!expansion.problem.empty()) {
        std::fprintf(stderr, "tdfexpand: %s: %s\n", files.tdfFile.constData(),
                     expansion.problem.c_str());
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        return expandMain(argc, argv);
    } catch (const RunExit& exit) {
        return exit.status;
    }
}
