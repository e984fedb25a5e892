// tdfrandom: small random traces that mix every statement, for the read-back properties.
//
//   tdfrandom [--seed S] [--messages N] <prefix>
//
// Writes <prefix>.tcf, <prefix>.tsf and <prefix>.tdf. Where the shapes of tdfgen model a
// program, these traces model nothing: they throw together what a trace may hold, in the
// combinations that are easy to get wrong when a trace is written back. Calls without
// sender, synchronisations of every lifeline after the clock went back behind a deletion,
// literal texts before any block, loop statements in the input (closed or not, with plain
// and numbered returns, returns that take what the iteration before opened), thread
// switches with the same model open in two threads, two blocks, reused lifeline numbers,
// deletions naming their destructor's return, new traces. The generator follows what the
// reader will hold (lifelines, open messages per thread and block, pending calls) so that
// the traces read without error; the --messages count bounds the statements that open a
// message. Everything depends only on the options.
#include "mixtrace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class Generator {
public:
    Generator(uint64_t seed, uint64_t messages) : random_(seed), budget_(messages) {}

    std::string trace() {
        start();
        while (budget_ > 0)
            statement(0);
        // Some traces end inside loops, which then stay open.
        if (pick(4) == 0) {
            line("LS " + std::to_string(pick(3)));
            statement(1);
        }
        return out_;
    }

private:
    struct Open {
        int model;
    };
    // The reader's view: lifelines by number (alive or not), open messages by thread and
    // block, calls waiting for their message.
    struct Lifeline {
        bool alive;
    };

    uint64_t pick(uint64_t n) { return n == 0 ? 0 : random_() % n; }
    bool chance(int percent) { return pick(100) < static_cast<uint64_t>(percent); }
    void line(const std::string& text) { out_ += text + "\n"; }

    void start() {
        // Sometimes a literal text or a style comes first, before the output needs a block.
        block_ = 1;
        line("SF 1 1");
        const uint64_t opening = pick(4);
        if (opening == 0)
            line("ST 2");
        if (opening <= 1)
            line("AC \"first\" 0");
        if (opening == 2)
            line("NO \"first note\"\nCI 0");
        for (int d = 1; d <= 3; ++d)
            bind(d);
    }

    std::string key() const { return thread_ + "/" + std::to_string(block_); }

    void bind(int number) {
        const uint64_t s = 1 + pick(4);
        std::string text = "NI " + std::to_string(s) + " " + std::to_string(number);
        if (chance(30))
            text += " \"n" + std::to_string(number) + "\"";
        line(text);
        lifelines_[number] = {true};
        current_ = number;
    }

    int anyLifeline() {
        std::vector<int> numbers;
        for (const auto& lifeline : lifelines_) {
            if (lifeline.second.alive)
                numbers.push_back(lifeline.first);
        }
        if (numbers.empty())
            return 0;
        return numbers[pick(numbers.size())];
    }

    void decorate() {
        const uint64_t kind = pick(10);
        if (kind == 0)
            line("ST " + std::to_string(1 + pick(2)));
        else if (kind == 1)
            line("LK \"at " + std::to_string(pick(5)) + "\"");
        else if (kind == 2)
            line("NO \"note " + std::to_string(pick(3)) + "\"");
        else if (kind == 3)
            line(chance(50) ? "NO 20" : "NO 21 \"and more\"");
        else if (kind == 4)
            line(chance(50) ? "GL 3" : "GL 4 20 \"extra\"");
    }

    // A message from the current lifeline, what it calls, and its return (mostly).
    void call(int depth) {
        if (budget_ == 0)
            return;
        --budget_;
        const int model = static_cast<int>(10 + pick(5));
        const int target = static_cast<int>(pick(8)); // 0 is none; unknown ones are modeless
        decorate();
        std::string text = "ME " + std::to_string(model) + " " + std::to_string(target);
        if (chance(10))
            text += " \"name\"";
        line(text);
        open_[key()].push_back({model});
        if (target != 0 && (!lifelines_.count(target) || !lifelines_[target].alive))
            lifelines_[target] = {true};
        current_ = target;
        const uint64_t inner = depth < 4 ? pick(3) : 0;
        for (uint64_t i = 0; i < inner; ++i)
            statement(depth + 1);
        if (chance(85))
            ret();
    }

    void ret() {
        std::vector<Open>& stack = open_[key()];
        // In a loop body, only what the body opened: the later iterations return the same.
        if (stack.size() <= floor_)
            return;
        decorate();
        // Plain, or naming the model of the newest (which takes the same message), or of an
        // older one (which takes that one).
        const uint64_t form = pick(4);
        if (form == 0) {
            line("MR");
            stack.pop_back();
        } else if (form == 3 && stack.size() > floor_ + 1) {
            const size_t index = floor_ + static_cast<size_t>(pick(stack.size() - floor_));
            const int model = stack[index].model;
            // The newest of that model is the one taken.
            size_t taken = stack.size();
            while (stack[--taken].model != model) {
            }
            line("MR " + std::to_string(model));
            stack.erase(stack.begin() + static_cast<long>(taken));
        } else {
            line("MR " + std::to_string(stack.back().model));
            stack.pop_back();
        }
        // The current lifeline is the sender's again, which this generator does not track.
        current_ = -1;
    }

    void statement(int depth) {
        const uint64_t roll = pick(100);
        if (roll < 35)
            return call(depth);
        if (roll < 40)
            return asyncCall();
        if (roll < 45) {
            const int number = static_cast<int>(1 + pick(6));
            if (lifelines_.count(number) && lifelines_[number].alive && chance(50))
                line("CI " + std::to_string(number));
            else
                bind(number);
            return;
        }
        // Inside a loop body, nothing that switches thread, block or trace: the body's
        // opens and returns are balanced on one stack.
        if (inLoop_ > 0 && roll >= 45 && roll < 77 && (roll < 50 || roll >= 60))
            return call(depth);
        if (roll < 50)
            return deletion();
        if (roll < 55)
            return action();
        if (roll < 60)
            return synchronisation();
        if (roll < 67)
            return threadSwitch();
        if (roll < 72)
            return timeStatement();
        if (roll < 74)
            return block();
        if (roll < 76)
            return trigger();
        if (roll < 77 && depth == 0)
            return newTrace();
        if (roll < 92 && depth < 3)
            return loop(depth);
        if (roll < 96)
            return line("CI 0");
        ret();
    }

    void asyncCall() {
        const int id = static_cast<int>(1 + pick(3));
        const int model = static_cast<int>(10 + pick(5));
        std::string text = "MC " + std::to_string(id) + " " + std::to_string(model);
        const int sender = chance(40) ? anyLifeline() : -1;
        if (sender > 0)
            text += " " + std::to_string(sender);
        // Without sender the call takes the current lifeline, which may be none.
        if (sender < 0 && chance(50)) {
            line("CI 0");
            current_ = 0;
        }
        line(text);
        const int target = anyLifeline();
        line("ME " + std::to_string(model) + " " + std::to_string(target) + " " +
             std::to_string(id));
        open_[key()].push_back({model});
        current_ = target;
        if (chance(70))
            ret();
    }

    void deletion() {
        if (chance(15)) {
            line("DA");
            for (auto& lifeline : lifelines_)
                lifeline.second.alive = false;
            current_ = 0;
            for (int d = 1; d <= 2; ++d)
                bind(d);
            return;
        }
        const int number = anyLifeline();
        if (number == 0)
            return;
        std::string text = "DI " + std::to_string(number);
        // A destructor's model: the return searched may or may not exist.
        if (chance(40))
            text += " " + std::to_string(10 + pick(5));
        if (chance(20))
            line("NO \"bye\"");
        line(text);
        lifelines_[number].alive = false;
        if (current_ == number)
            current_ = 0;
        // The number may come back as a new lifeline.
        if (chance(50))
            bind(number);
    }

    void action() {
        const int on = chance(20) ? 0 : anyLifeline();
        const uint64_t kind = pick(4);
        if (kind == 0)
            line("AC \"act\" " + std::to_string(on));
        else if (kind == 1)
            line("AC 20 " + std::to_string(on));
        else if (kind == 2)
            line("BA \"block\" " + std::to_string(on) + "\nCI 3\nME 10 2\nEA");
        else
            line("BA \"\" " + std::to_string(on) + "\nEA");
    }

    void synchronisation() {
        if (chance(50)) {
            line(chance(50) ? "SA \"all\"" : "SA 21");
            return;
        }
        std::string text = "SY \"some\"";
        const int a = anyLifeline();
        const int b = anyLifeline();
        text += " " + std::to_string(a);
        if (b != a)
            text += " " + std::to_string(b);
        text += " 0";
        line(text);
    }

    void threadSwitch() {
        const int id = static_cast<int>(1 + pick(3));
        const int state = chance(75) ? 1 : 2;
        std::string text = "TI " + std::to_string(id) + " " + std::to_string(state) + " " +
                           std::to_string(pick(3));
        if (chance(30))
            text += " \"thread " + std::to_string(id) + "\"";
        line(text);
        // The reader's rule: a running info makes its thread run; another hands back to the
        // running info before the one that ran, or else to the newest.
        infos_.push_back({id, state});
        if (state == 1) {
            running_ = static_cast<long>(infos_.size()) - 1;
        } else if (running_ >= 0) {
            long found = -1;
            for (long i = running_ - 1; i >= 0 && found < 0; --i) {
                if (infos_[static_cast<size_t>(i)].second == 1)
                    found = i;
            }
            for (long i = static_cast<long>(infos_.size()) - 1; found < 0 && i >= running_; --i) {
                if (infos_[static_cast<size_t>(i)].second == 1)
                    found = i;
            }
            running_ = found;
        }
        // A new trace makes new thread records: the running one it carried over is another.
        thread_ = running_ >= 0 ? std::to_string(infos_[static_cast<size_t>(running_)].first) +
                                      "@" + std::to_string(traces_)
                                : std::string("none");
    }

    void timeStatement() {
        const uint64_t kind = pick(6);
        if (kind <= 2) {
            // Mostly forward, sometimes back behind what came before.
            clock_ = chance(20) && clock_ > 50 ? clock_ - 50 : clock_ + pick(100);
            line("TM " + std::to_string(clock_));
        } else if (kind == 3) {
            line("TS " + std::to_string(pick(3)));
        } else if (kind == 4) {
            line("TU \"us\"");
        } else {
            line("HS " + std::to_string(pick(5000)));
        }
    }

    void block() {
        block_ = block_ == 1 ? 2 : 1;
        if (bound_[block_])
            line("CS " + std::to_string(block_));
        else
            line("SF " + std::to_string(block_) + " " + std::to_string(block_));
        bound_[block_] = true;
    }

    void trigger() {
        if (triggers_ == 0)
            line("ET");
        else if (triggers_ == 1)
            line("GA");
        else if (triggers_ == 2)
            line("GS");
        ++triggers_;
    }

    void newTrace() {
        line("NT");
        open_.clear();
        lifelines_.clear();
        bound_.clear();
        triggers_ = 0;
        // The running thread carries over; the hand-back starts afresh.
        infos_.clear();
        running_ = -1;
        ++traces_;
        block_ = 1;
        line("SF 1 1");
        bound_[1] = true;
        for (int d = 1; d <= 3; ++d)
            bind(d);
    }

    void loop(int depth) {
        const uint64_t iterations = pick(4);
        const uint64_t kind = pick(4);
        if (kind == 0) {
            // A plain return in the body takes what the iteration before opened.
            std::vector<Open>& stack = open_[key()];
            if (stack.empty() || budget_ == 0)
                return;
            --budget_;
            const int model = static_cast<int>(10 + pick(5));
            line("LS " + std::to_string(iterations) + "\nMR\nME " + std::to_string(model) +
                 " 2\nLE");
            stack.pop_back();
            stack.push_back({model});
            current_ = 2;
            return;
        }
        if (kind == 1) {
            // Opened in the body, returned after the loop, once per iteration.
            if (budget_ == 0)
                return;
            --budget_;
            const int model = static_cast<int>(10 + pick(5));
            line("LS " + std::to_string(iterations) + "\nME " + std::to_string(model) + " 3\nLE");
            const uint64_t times = iterations == 0 ? 1 : iterations;
            for (uint64_t i = 0; i < times; ++i)
                open_[key()].push_back({model});
            current_ = 3;
            return;
        }
        // A body that returns what it opens.
        line("LS " + std::to_string(iterations));
        ++inLoop_;
        std::vector<Open>& stack = open_[key()];
        const size_t keep = stack.size();
        const size_t outerFloor = floor_;
        floor_ = keep;
        const int statements = static_cast<int>(1 + pick(3));
        for (int i = 0; i < statements; ++i)
            call(depth + 1);
        // Left open by the body: returned inside it, so the iterations balance.
        while (stack.size() > keep) {
            line("MR");
            stack.pop_back();
        }
        floor_ = outerFloor;
        --inLoop_;
        line("LE");
        current_ = -1;
    }

    std::mt19937_64 random_;
    uint64_t budget_;
    std::string out_;
    std::map<int, Lifeline> lifelines_;
    std::map<std::string, std::vector<Open>> open_;
    std::map<int, bool> bound_{{1, true}};
    int block_ = 1;
    std::string thread_ = "none";
    int traces_ = 0;
    int current_ = 0;
    int triggers_ = 0;
    int inLoop_ = 0;
    // Entries of the current stack below the innermost loop body.
    size_t floor_ = 0;
    uint64_t clock_ = 0;
    // Thread infos as (thread, state), and the one that made the running thread run.
    std::vector<std::pair<int, int>> infos_;
    long running_ = -1;
};

bool writeFile(const std::string& name, const std::string& text) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

int usage() {
    std::fprintf(stderr, "usage: tdfrandom [--seed S] [--messages N] <prefix>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    uint64_t messages = 40;
    std::string prefix;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--messages") && i + 1 < argc) {
            char* end = nullptr;
            const uint64_t value = std::strtoull(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0')
                return usage();
            (arg == "--seed" ? seed : messages) = value;
        } else if (prefix.empty() && arg[0] != '-') {
            prefix = arg;
        } else {
            return usage();
        }
    }
    if (prefix.empty())
        return usage();
    Generator generator(seed, messages);
    if (!writeFile(prefix + ".tcf", mixtrace::configurationText()) ||
        !writeFile(prefix + ".tsf", mixtrace::staticText()) ||
        !writeFile(prefix + ".tdf", generator.trace())) {
        std::fprintf(stderr, "tdfrandom: can't write the files of %s\n", prefix.c_str());
        return 1;
    }
    return 0;
}
