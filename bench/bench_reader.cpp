// Reading cost of return statements that search far: Google Benchmark, run by hand.
//
// Returns that find no message, against many open calls: each once scanned every open call,
// so 80,000 of them after 80,000 calls took half a minute. And the same open calls returned
// one by one, plain and naming their model, the ordinary case, for comparison.
#include "config.h"
#include "diagnostics.h"
#include "reader.h"
#include "resourcefile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const configuration = "tcf { name = \"b\"; id_length = 1; instance_type { id = T; } }";
const char* const definitions = "DB \"b\"\nID 1\nIN \"T\" 1 \"a\"\nIN \"T\" 2 \"b\"\nMS 10 \"f\"\n"
                                "MS 11 \"g\"\nED\n";

std::vector<std::string> lines(int calls, const char* ret) {
    std::vector<std::string> out{"SF 1 1", "NI 1 1", "NI 2 2", "CI 1"};
    for (int i = 0; i < calls; ++i)
        out.emplace_back("ME 10 1");
    for (int i = 0; i < calls; ++i)
        out.emplace_back(ret);
    return out;
}

void read(benchmark::State& state, const char* ret) {
    const std::vector<std::string> trace = lines(static_cast<int>(state.range(0)), ret);
    std::ostringstream diagnostics;
    DiagnosticCapture capture(diagnostics);
    ResourceTree root(ResourceNode::readText(configuration, "b.tcf"));
    std::unique_ptr<TCFConfigList> configs = loadTcf(root.get());
    for (auto _ : state) {
        TraceReader reader(configs.get());
        std::string text = definitions;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
            reader.processLine(text.data() + start, text.data() + end);
        for (const std::string& line : trace)
            reader.processLine(line.data(), line.data() + line.size());
        benchmark::DoNotOptimize(reader.objects().size());
        diagnostics.str("");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(trace.size()));
}

void BM_ReturnsFindingNothing(benchmark::State& state) {
    read(state, "MR 11");
}
BENCHMARK(BM_ReturnsFindingNothing)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ReturnsPlain(benchmark::State& state) {
    read(state, "MR");
}
BENCHMARK(BM_ReturnsPlain)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ReturnsNamingTheirModel(benchmark::State& state) {
    read(state, "MR 10");
}
BENCHMARK(BM_ReturnsNamingTheirModel)->Arg(80000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
