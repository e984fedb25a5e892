// Fuzzes the trace reader, the fold and both writers, and reads what they wrote back.
//
// The first byte chooses what the rest is: a dynamic trace, read after a fixed configuration
// and static trace; or a static trace, read after the configuration and followed by a fixed
// dynamic trace. The second byte chooses the fold's pattern limit. A trace that reads without
// error is folded and written compact and folded; both outputs must read back without error
// and unroll to the same events as the input (expansion.h), within a bound on the events
// compared. Anything else ends the run: a crash, a sanitizer report, or a trap here.
#include "config.h"
#include "definitions.h"
#include "diagnostics.h"
#include "expansion.h"
#include "foldedwriter.h"
#include "mixtrace.h"
#include "objects.h"
#include "reader.h"
#include "resourcefile.h"
#include "tracefold.h"
#include "traceoutput.h"
#include "writer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Events unrolled for the comparison; traces that unroll to more are only read back.
constexpr uint64_t compareLimit = 4000;

const char* const fixedDynamic =
    "SF 1 1\nNI 1 1\nNI 2 2\nCI 1\nME 10 2\nMR\nLS 2\nME 11 2\nMR\nLE\n";

void feed(TraceReader& reader, const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        reader.processLine(text.data() + start, text.data() + end);
        start = end + 1;
    }
}

// A reader that has read the static trace and the dynamic one; null when either was refused
// as the program would refuse it.
std::unique_ptr<TraceReader> read(const TCFConfigList* configs, const std::string& staticText,
                                  const std::string& dynamicText) {
    const int errorsBefore = errorCount;
    auto reader = std::make_unique<TraceReader>(configs);
    reader->setFileName(QStringLiteral("fuzz.tsf"));
    feed(*reader, staticText);
    if (errorCount != errorsBefore || reader->blocks().empty())
        return nullptr;
    for (const TDFDefinitionBlock* block : reader->blocks()) {
        if (block->config != reader->blocks().front()->config)
            return nullptr;
    }
    reader->setFileName(QStringLiteral("fuzz.tdf"));
    feed(*reader, dynamicText);
    if (errorCount != errorsBefore)
        return nullptr;
    return reader;
}

TraceWriter& prepare(TraceWriter& writer, const TraceReader& reader) {
    writer.setFallbackBlock(reader.blocks().front());
    writer.setWriteDeletionTimes(reader.synchronisationsFollowDeletionTimes());
    writer.setOwnDefinitions(reader.blocksOfLastFile());
    return writer;
}

// Outputs of a fuzz input are small: a small buffer keeps each run cheap.
constexpr size_t outputCapacity = size_t(1) << 14;

std::string compact(const TraceReader& reader) {
    StringTraceOutput out(outputCapacity);
    TraceWriter writer(out);
    prepare(writer, reader);
    const ChunkedList<TDFObject*>& objects = reader.objects();
    writer.writeTraceHead(objects.empty() ? nullptr : objects[0], false);
    for (TDFObject* object : objects)
        writer.writeObject(object);
    return out.text();
}

std::string folded(const TraceReader& reader, int limit) {
    TraceFold detection(limit);
    detection.run(reader, false);
    StringTraceOutput out(outputCapacity);
    TraceWriter writer(out);
    writeFolded(prepare(writer, reader), detection.items(), detection.size(), false);
    return out.text();
}

// The unrolled events, or nothing with tooLarge set.
Expansion events(const TraceReader& reader, std::string& text) {
    return expandTrace(reader.objects(), compareLimit,
                       [&text](const std::string& piece) { text += piece; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    std::ostringstream diagnostics;
    DiagnosticCapture capture(diagnostics);
    // The configuration is the same for every input: read once.
    static ResourceTree root(ResourceNode::readText(mixtrace::configurationText(), "fuzz.tcf"));
    static std::unique_ptr<TCFConfigList> configs = loadTcf(root.get());

    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const bool staticInput = data[0] & 1;
    const std::string staticText = staticInput ? input : mixtrace::staticText();
    const std::string dynamicText = staticInput ? std::string(fixedDynamic) : input;
    const int limit = 1 + data[1] % 100;

    std::unique_ptr<TraceReader> original = read(configs.get(), staticText, dynamicText);
    if (!original)
        return 0;
    std::string originalEvents;
    const Expansion expansion = events(*original, originalEvents);
    if (!expansion.problem.empty())
        __builtin_trap(); // the reader resolved a loop body otherwise than its repetition

    for (const std::string& output : {compact(*original), folded(*original, limit)}) {
        std::unique_ptr<TraceReader> again = read(configs.get(), staticText, output);
        if (!again)
            __builtin_trap(); // the program's own output is refused
        std::string againEvents;
        const Expansion readBack = events(*again, againEvents);
        if (expansion.tooLarge || readBack.tooLarge)
            continue;
        if (!readBack.problem.empty() || againEvents != originalEvents)
            __builtin_trap(); // it reads back as another run
    }
    return 0;
}
