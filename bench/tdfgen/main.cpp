// tdfgen: writes a synthetic trace as three files, for benchmarks and by-hand experiments.
//
//   tdfgen [--shape tree|flat|mix] [--messages N] [--seed S] [--time none|some|every|back]
//          [--threads] [--heap] [--notes] [--actions] [--syncs] [--triggers] [--loops]
//          [--new-traces] [--overlap] [--all] <prefix>
//
// The options after the seed add statements to the shape (tracegen.h); --all adds them all
// but --overlap, with time statements now and then, and glyphs.
//
// writes <prefix>.tcf, <prefix>.tsf and <prefix>.tdf, then prints what the dynamic trace holds
// ("lines", "messages" and "objects": the trace objects the reader will create from it).
#include "tracegen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Returns the exit status for a bad command line, so that main can end with it in one statement; a
// file that can't be written gives 1 instead.
int usage() {
    std::fprintf(stderr,
                 "usage: tdfgen [--shape tree|flat|mix] [--messages N] [--seed S]\n"
                 "              [--time none|some|every|back] [--threads] [--heap] [--notes]\n"
                 "              [--actions] [--syncs] [--triggers] [--loops] [--new-traces]\n"
                 "              [--overlap] [--all] <prefix>\n");
    return 2;
}

// Binary mode keeps every line end a single newline on Windows too, so the same text gives the
// same bytes everywhere.
bool writeFile(const std::string& name, const std::string& text) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close stands first so that it also runs after a short write; its result counts because
    // buffered bytes may reach the disk only here.
    return std::fclose(file) == 0 && written;
}

// The whole text must be a number: "12x" stops at the x and gives false, as does an empty text.
// The value is overwritten even then, so callers must not use it after false.
bool parseCount(const char* text, uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return *text != '\0' && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    tracegen::Options options;
    std::string prefix;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch of its own and ends in the
        // usage message, since its dash keeps it from being taken as the prefix.
        const bool hasValue = i + 1 < argc;
        if (arg == "--shape" && hasValue) {
            if (!tracegen::parseShape(argv[++i], options.shape))
                return usage();
        } else if (arg == "--messages" && hasValue) {
            if (!parseCount(argv[++i], options.messages))
                return usage();
        } else if (arg == "--seed" && hasValue) {
            if (!parseCount(argv[++i], options.seed))
                return usage();
        } else if (arg == "--time" && hasValue) {
            if (!tracegen::parseTime(argv[++i], options.time))
                return usage();
        } else if (arg == "--threads") {
            options.threads = true;
        } else if (arg == "--heap") {
            options.heap = true;
        } else if (arg == "--notes") {
            options.notes = true;
        } else if (arg == "--actions") {
            options.actions = true;
        } else if (arg == "--syncs") {
            options.synchronisations = true;
        } else if (arg == "--triggers") {
            options.triggers = true;
        } else if (arg == "--loops") {
            options.inputLoops = true;
        } else if (arg == "--new-traces") {
            options.newTraces = true;
        } else if (arg == "--overlap") {
            options.overlappingThreads = true;
        } else if (arg == "--all") {
            // Only the default gives way: "--time back --all" keeps back, while "--all --time
            // none" ends without time statements, because options apply from left to right.
            if (options.time == tracegen::Options::Time::None)
                options.time = tracegen::Options::Time::Some;
            options.threads = options.heap = options.notes = options.actions = true;
            options.synchronisations = options.triggers = options.inputLoops = true;
            // The decorations have no option of their own; this is the one place that turns them
            // on.
            options.newTraces = options.decorations = true;
        } else if (prefix.empty() && arg[0] != '-') {
            // Only one prefix is accepted; a second plain word falls through to the usage message.
            prefix = arg;
        } else {
            return usage();
        }
    }
    if (prefix.empty())
        return usage();

    if (!writeFile(prefix + ".tcf", tracegen::configurationText()) ||
        !writeFile(prefix + ".tsf", tracegen::staticText())) {
        std::fprintf(stderr, "tdfgen: can't write %s.tcf or %s.tsf\n", prefix.c_str(),
                     prefix.c_str());
        return 1;
    }
    const std::string name = prefix + ".tdf";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "tdfgen: can't write %s\n", name.c_str());
        return 1;
    }
    bool written = true;
    const tracegen::Counts counts =
        tracegen::generateDynamic(options, [file, &written](const std::string& piece) {
            // The generator can't be stopped from here: after a failed write the flag stays false
            // and later pieces are dropped while it runs to its end.
            written = written && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
        });
    // Closing comes before the test of the flag, so the file is closed in either case.
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "tdfgen: can't write %s\n", name.c_str());
        return 1;
    }
    // Each new trace statement starts the object count again at 1, so objects covers the last
    // trace alone, while lines and messages cover the whole file.
    std::printf("lines %llu\nmessages %llu\nobjects %llu\n",
                static_cast<unsigned long long>(counts.lines),
                static_cast<unsigned long long>(counts.messages),
                static_cast<unsigned long long>(counts.objects));
    return 0;
}
