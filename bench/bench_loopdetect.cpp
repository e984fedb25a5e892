// Append throughput of the loop detection at the default pattern limit of 100.
//
// Shapes of ten million payloads each: one that never repeats, where every append
// scans every pattern length's key (the most work the search does per append
// when nothing folds); a periodic one, which folds into one loop that keeps growing;
// nested repetitions with varying counts, which keep the top-level sequence growing and
// make the search compare loops with loops; and a recursion, calls then as many returns that
// may not begin a loop, where every length finds equal keys and none may fold. Payloads are
// compared by pointer, as the plain atoms do; the engine is destroyed outside the timed part.
#include "loopdetection.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kPayloads = 10000000;

// Payload pointers are even, as the engine needs; the objects themselves hold nothing.
struct alignas(8) Object {
    char unused;
};
constexpr int kMaxPatternLength = 100;

std::vector<void*> distinctPayloads() {
    static std::vector<Object> objects(kPayloads);
    std::vector<void*> payloads;
    payloads.reserve(kPayloads);
    for (Object& object : objects)
        payloads.push_back(&object);
    return payloads;
}

std::vector<void*> periodicPayloads() {
    static Object objects[17];
    std::vector<void*> payloads;
    payloads.reserve(kPayloads);
    for (int i = 0; i < kPayloads; ++i)
        payloads.push_back(&objects[i % 17]);
    return payloads;
}

// Blocks like ((A B)x3 C (D)x5 E)x2 F with counts drawn from small ranges, so loops nest
// two and three deep while the blocks themselves rarely repeat in a row.
std::vector<void*> nestedPayloads() {
    static Object objects[6];
    Object* const a = &objects[0];
    Object* const b = &objects[1];
    Object* const c = &objects[2];
    Object* const d = &objects[3];
    Object* const e = &objects[4];
    Object* const f = &objects[5];
    std::mt19937 random(42);
    std::vector<void*> payloads;
    payloads.reserve(kPayloads);
    auto push = [&](Object* object) {
        if (payloads.size() < static_cast<std::size_t>(kPayloads))
            payloads.push_back(object);
    };
    while (payloads.size() < static_cast<std::size_t>(kPayloads)) {
        const unsigned outer = 1 + random() % 3;
        const unsigned ab = 1 + random() % 4;
        const unsigned dd = 1 + random() % 6;
        for (unsigned i = 0; i < outer; ++i) {
            for (unsigned j = 0; j < ab; ++j) {
                push(a);
                push(b);
            }
            push(c);
            for (unsigned j = 0; j < dd; ++j)
                push(d);
            push(e);
        }
        push(f);
    }
    return payloads;
}

// The calls and returns of a recursion of the given depth, repeated: each call is the one
// before it again, and so is each return.
Object recursionCall;
Object recursionReturn;

std::vector<void*> recursionPayloads(int depth) {
    std::vector<void*> payloads;
    payloads.reserve(kPayloads);
    while (payloads.size() < static_cast<std::size_t>(kPayloads)) {
        for (int i = 0; i < depth; ++i)
            payloads.push_back(&recursionCall);
        for (int i = 0; i < depth; ++i)
            payloads.push_back(&recursionReturn);
    }
    payloads.resize(kPayloads);
    return payloads;
}

// A return may not begin a loop, as in a trace.
class CallsAndReturns : public LoopDetection {
public:
    using LoopDetection::LoopDetection;

protected:
    bool canStartLoop(LoopItem first) override {
        return first.isLoop() || first.payload() != &recursionReturn;
    }
};

template <typename Detection = LoopDetection>
void run(benchmark::State& state, const std::vector<void*>& payloads) {
    std::size_t size = 0;
    for (auto _ : state) {
        auto* detection = new Detection(kMaxPatternLength);
        for (void* payload : payloads)
            detection->append(payload);
        size = detection->size();
        state.PauseTiming();
        delete detection;
        state.ResumeTiming();
    }
    state.counters["appends"] = benchmark::Counter(static_cast<double>(payloads.size()) *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.counters["size"] = static_cast<double>(size);
}

void BM_AppendNoRepetition(benchmark::State& state) {
    static const std::vector<void*> payloads = distinctPayloads();
    run(state, payloads);
}

void BM_AppendPeriodic(benchmark::State& state) {
    static const std::vector<void*> payloads = periodicPayloads();
    run(state, payloads);
}

void BM_AppendNested(benchmark::State& state) {
    static const std::vector<void*> payloads = nestedPayloads();
    run(state, payloads);
}

// The argument is the depth: a short recursion repeated many times, or one as deep as the
// payloads allow.
void BM_AppendRecursion(benchmark::State& state) {
    const std::vector<void*> payloads = recursionPayloads(static_cast<int>(state.range(0)));
    run<CallsAndReturns>(state, payloads);
}

} // namespace

BENCHMARK(BM_AppendNoRepetition)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendPeriodic)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendNested)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRecursion)
    ->Arg(10000)
    ->Arg(kPayloads / 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
