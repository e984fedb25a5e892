// Stacks and loop bodies: a body read once with its iteration count leaves the same elements,
// in the same order, as the body written out that many times.
//
// Random programs of pushes (messages opened), takes (returns, plain or naming a model) and
// nested loops run twice: once written out in full against a plain stack per thread, once
// through RepeatedStacks with each body given once. Every take the reader makes (those of
// first iterations) must take the same element, and the elements left must be the same, copy
// for copy; where the full program runs out of elements to take, RepeatedStacks must say so
// too.
#include "repeatedstacks.h"

#include "definitions.h"
#include "factory.h"
#include "objects.h"
#include "thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct Op {
    enum Kind { Open, Return, Loop } kind;
    int thread = 0;
    int model = 0;      // Open, and Return when named
    bool named = false; // Return
    uint64_t iterations = 0;
    std::vector<Op> body;          // Loop
    TDFMessage* message = nullptr; // Open: the object the reader would make
    int index = 0;                 // Return: its place among the returns
};

class World {
public:
    World() {
        for (int i = 0; i < 2; ++i)
            threads_.push_back(std::make_unique<TDFThread>());
        for (int id = 1; id <= 3; ++id)
            models_.emplace_back(
                ObjectFactory::instance()->createDBMessage(id, QStringLiteral("m")));
    }
    ~World() {
        for (TDFMessage* message : messages_)
            delete message;
    }
    TDFMessage* message(int thread, int model) {
        TDFMessage* message = ObjectFactory::instance()->createMessage();
        message->thread = threads_[thread].get();
        message->model = models_[model - 1].get();
        messages_.push_back(message);
        return message;
    }
    const TDFThread* thread(int i) const { return threads_[i].get(); }

private:
    std::vector<std::unique_ptr<TDFThread>> threads_;
    std::vector<std::unique_ptr<TDFDBMessage>> models_;
    std::vector<TDFMessage*> messages_;
};

class Generator {
public:
    Generator(World& world, unsigned seed) : world_(world), random_(seed) {}

    std::vector<Op> program() {
        returns_ = 0;
        return ops(0, 3 + pick(25));
    }
    int returns() const { return returns_; }

private:
    std::vector<Op> ops(int depth, int count) {
        std::vector<Op> out;
        for (int i = 0; i < count; ++i) {
            const int roll = pick(10);
            Op op{Op::Open};
            op.thread = pick(4) == 0 ? 1 : 0;
            if (roll < 4) {
                op.model = 1 + pick(3);
                op.message = world_.message(op.thread, op.model);
            } else if (roll < 8 || depth >= 3) {
                op.kind = Op::Return;
                op.named = pick(2) == 0;
                op.model = 1 + pick(3);
                op.index = returns_++;
            } else {
                op.kind = Op::Loop;
                op.iterations = pick(4);
                op.body = ops(depth + 1, 1 + pick(5));
            }
            out.push_back(std::move(op));
        }
        return out;
    }
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

    World& world_;
    std::mt19937 random_;
    int returns_ = 0;
};

// The program in trace statements, for a failing seed.
std::string text(const std::vector<Op>& ops, const std::string& indent = "") {
    std::string out;
    for (const Op& op : ops) {
        out += indent;
        if (op.kind == Op::Open)
            out +=
                "ME " + std::to_string(op.model) + " (thread " + std::to_string(op.thread) + ")\n";
        else if (op.kind == Op::Return)
            out += (op.named ? "MR " + std::to_string(op.model) : std::string("MR")) + " (thread " +
                   std::to_string(op.thread) + ")\n";
        else
            out += "LS " + std::to_string(op.iterations) + "\n" + text(op.body, indent + "  ") +
                   indent + "LE\n";
    }
    return out;
}

struct Outcome {
    std::vector<TDFMessage*> taken;             // by return index, for the first iteration
    std::vector<std::vector<TDFMessage*>> open; // per thread
    bool failed = false;
};

bool matches(const TDFMessage* message, const Op& op) {
    return !op.named || message->model->id == op.model;
}

// The program written out in full, against plain stacks.
class Full {
public:
    explicit Full(int returns) { outcome.taken.assign(static_cast<size_t>(returns), nullptr); }
    void run(const std::vector<Op>& ops, bool first) {
        for (const Op& op : ops) {
            if (op.kind == Op::Open) {
                outcome.open[op.thread].push_back(op.message);
            } else if (op.kind == Op::Return) {
                std::vector<TDFMessage*>& stack = outcome.open[op.thread];
                auto it = stack.rbegin();
                while (it != stack.rend() && !matches(*it, op))
                    ++it;
                if (it == stack.rend()) {
                    outcome.failed = true;
                    failing.push_back(op.index);
                    continue;
                }
                if (first)
                    outcome.taken[static_cast<size_t>(op.index)] = *it;
                stack.erase(std::next(it).base());
            } else {
                const uint64_t iterations = op.iterations == 0 ? 1 : op.iterations;
                for (uint64_t i = 0; i < iterations; ++i)
                    run(op.body, first && i == 0);
            }
        }
    }
    Outcome outcome{{}, {{}, {}}, false};
    std::vector<int> failing; // returns that found nothing, in some iteration
};

// The program without the given returns.
void dropReturns(std::vector<Op>& ops, const std::vector<int>& indices) {
    ops.erase(std::remove_if(ops.begin(), ops.end(),
                             [&indices](const Op& op) {
                                 return op.kind == Op::Return &&
                                        std::find(indices.begin(), indices.end(), op.index) !=
                                            indices.end();
                             }),
              ops.end());
    for (Op& op : ops) {
        if (op.kind == Op::Loop)
            dropReturns(op.body, indices);
    }
}

// The program with each body once, as the reader meets it.
class Folded {
public:
    Folded(const World& world, int returns) : world_(world) {
        outcome.taken.assign(static_cast<size_t>(returns), nullptr);
    }
    void run(const std::vector<Op>& ops) {
        for (const Op& op : ops) {
            if (op.kind == Op::Open) {
                messages.push({op.message->thread, nullptr}, op.message,
                              static_cast<uint32_t>(op.model));
            } else if (op.kind == Op::Return) {
                RepeatedStacks::Query query;
                query.modelGiven = op.named;
                query.modelId = static_cast<uint32_t>(op.model);
                TDFMessage* taken = static_cast<TDFMessage*>(
                    messages.take({world_.thread(op.thread), nullptr}, query));
                outcome.taken[static_cast<size_t>(op.index)] = taken;
                outcome.failed = outcome.failed || !taken;
            } else {
                messages.loopStarted();
                run(op.body);
                outcome.failed =
                    messages.loopEnded(op.iterations) != RepeatedStacks::Repetition::Done ||
                    outcome.failed;
            }
        }
    }
    void finish() {
        for (int t = 0; t < 2; ++t) {
            for (void* element : messages.list({world_.thread(t), nullptr}, 100000))
                outcome.open[static_cast<size_t>(t)].push_back(static_cast<TDFMessage*>(element));
        }
    }
    RepeatedStacks messages;
    Outcome outcome{{}, {{}, {}}, false};

private:
    const World& world_;
};

// Runs the program both ways; true when the full run returned everything it asked for.
bool check(World& world, const std::vector<Op>& program, int returns, unsigned seed,
           std::vector<int>& failing) {
    Full full(returns);
    full.run(program, true);
    Folded folded(world, returns);
    folded.run(program);
    folded.finish();
    failing = full.failing;
    if (full.outcome.failed) {
        EXPECT_TRUE(folded.outcome.failed) << "seed " << seed << "\n" << text(program);
        return false;
    }
    EXPECT_FALSE(folded.outcome.failed) << "seed " << seed << "\n" << text(program);
    EXPECT_EQ(folded.outcome.taken, full.outcome.taken) << "seed " << seed << "\n" << text(program);
    EXPECT_EQ(folded.outcome.open, full.outcome.open) << "seed " << seed << "\n" << text(program);
    return true;
}

TEST(RepeatedStacks, BodiesReadOnceLeaveWhatTheirRepetitionsLeave) {
    for (unsigned seed = 1; seed <= 20000 && !HasFailure(); ++seed) {
        World world;
        Generator generator(world, seed);
        std::vector<Op> program = generator.program();
        std::vector<int> failing;
        // As generated, most programs ask for a return that finds nothing at some point;
        // without those returns, they then run through.
        for (int round = 0; !check(world, program, generator.returns(), seed, failing); ++round) {
            ASSERT_LT(round, 50) << "seed " << seed;
            dropReturns(program, failing);
        }
    }
}

// A body whose takes mix plain ones with ones naming a model, from what was pushed before it,
// is repeated iteration by iteration: a count beyond the bound is refused at once, whatever it
// is, rather than followed.
TEST(RepeatedStacks, MixedTakesBeyondTheBoundAreRefusedAtOnce) {
    int elements[8];
    for (uint64_t iterations : {uint64_t(3), uint64_t(1) << 31, ~uint64_t(0)}) {
        SCOPED_TRACE(iterations);
        RepeatedStacks stacks;
        for (int& element : elements)
            stacks.push({}, &element, 1);
        stacks.loopStarted();
        RepeatedStacks::Query plain;
        RepeatedStacks::Query named;
        named.modelGiven = true;
        named.modelId = 1;
        ASSERT_EQ(stacks.take({}, plain), &elements[7]);
        ASSERT_EQ(stacks.take({}, named), &elements[6]);
        const RepeatedStacks::Repetition repetition = stacks.loopEnded(iterations);
        if (iterations == 3) {
            EXPECT_EQ(repetition, RepeatedStacks::Repetition::Done);
            EXPECT_EQ(stacks.list({}, 10), (std::vector<void*>{&elements[0], &elements[1]}));
        } else {
            EXPECT_EQ(repetition, RepeatedStacks::Repetition::TooLong);
        }
    }
}

// Takes naming a model that pass over ever more copies of other models, which the iterations
// before them pushed, would cost the square of the count: within the bound on takes, such a
// body is refused too.
TEST(RepeatedStacks, MixedTakesThatSearchEverFartherAreRefused) {
    std::vector<int> before(20000);
    int pushed[4];
    RepeatedStacks stacks;
    for (int& element : before)
        stacks.push({}, &element, 1);
    stacks.loopStarted();
    RepeatedStacks::Query plain;
    RepeatedStacks::Query named;
    named.modelGiven = true;
    named.modelId = 1;
    ASSERT_EQ(stacks.take({}, plain), &before.back());
    for (int& element : pushed)
        stacks.push({}, &element, 2);
    ASSERT_EQ(stacks.take({}, named), &before[before.size() - 2]);
    EXPECT_EQ(stacks.loopEnded(5000), RepeatedStacks::Repetition::TooLong);
}

} // namespace

namespace {

// A trim lets go of the oldest entries beyond those kept, never of what an open body may still
// repeat: its own entries and those after it.
TEST(RepeatedStacks, TrimKeepsTheNewestAndWhatAnOpenBodyRepeats) {
    std::vector<int> elements(600);
    RepeatedStacks stacks;
    const auto newest = [&elements](std::size_t from, std::size_t to) {
        std::vector<void*> out;
        for (std::size_t i = from; i < to; ++i)
            out.push_back(&elements[i]);
        return out;
    };
    for (std::size_t i = 0; i < 300; ++i)
        stacks.push({}, &elements[i], 1);
    EXPECT_TRUE(stacks.trim({}, 64));
    EXPECT_EQ(stacks.list({}, 1000), newest(236, 300));
    // Within twice the entries kept nothing goes.
    EXPECT_FALSE(stacks.trim({}, 64));

    stacks.loopStarted();
    for (std::size_t i = 300; i < 500; ++i)
        stacks.push({}, &elements[i], 1);
    // Only what came before the body can go.
    EXPECT_TRUE(stacks.trim({}, 64));
    EXPECT_EQ(stacks.list({}, 1000), newest(300, 500));
    EXPECT_EQ(stacks.loopEnded(2), RepeatedStacks::Repetition::Done);
    std::vector<void*> twice = newest(300, 500);
    twice.insert(twice.end(), twice.begin(), twice.end());
    EXPECT_EQ(stacks.list({}, 1000), twice);

    // The copy of the body is one entry, and goes whole.
    EXPECT_TRUE(stacks.trim({}, 64));
    EXPECT_EQ(stacks.list({}, 1000), newest(436, 500));
    RepeatedStacks::Query any;
    for (std::size_t i = 500; i-- > 436;)
        ASSERT_EQ(stacks.take({}, any), &elements[i]);
    EXPECT_EQ(stacks.take({}, any), nullptr);
}

} // namespace
