// The simulated program behind the synthetic traces.
//
// The generator keeps the state the reader will have after each line it writes (current
// lifeline, selected block, open calls as a stack of frames, live lifelines), so every line it
// writes is accepted without a diagnostic and it can count the objects the reader will create.
// A frame is one open message; the bottom frame stands for the root lifeline and is never
// returned. Repetitions are whole subtrees written again with the same models and lifelines;
// they never create or delete a lifeline, since that would break the repetition. Random
// numbers come from a small generator of our own, so that the same seed gives the same bytes
// on every platform; each is drawn into a named value before it is used, since compilers
// evaluate the operands of one expression, and the arguments of one call, in different orders.
//
// The statements that options add (time, heap, threads, notes, actions, synchronisations,
// triggers, loop statements, new traces) draw their random numbers only when their option is
// on, so a shape and seed without them give the bytes they always gave. Threads switch and new
// traces begin only between call trees, where no call waits for its return; the decorations
// of a subtree are chosen with it, so that its repetitions stay equal.
#include "tracegen.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tracegen {

namespace {

// splitmix64: small, fast and fully specified.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
    bool percent(uint32_t p) { return below(100) < p; }

private:
    uint64_t state_;
};

// Both blocks declare static instances 1..16, message models 100..196 and static texts
// 200..202; model 100 serves as the destructor.
constexpr int blockCount = 2;
constexpr uint32_t staticInstances = 16;
constexpr uint32_t modelCount = 97;
constexpr uint32_t firstModel = 100;
constexpr uint32_t destructor = firstModel;
constexpr uint32_t firstText = 200;
constexpr uint32_t textCount = 3;
const char* const blockIds[blockCount] = {"7 3000000", "8 1"};

constexpr size_t chunkSize = 16384;
constexpr size_t maxDepth = 6;

struct Frame {
    uint32_t source;
    uint32_t target;
    uint32_t model;
    int block;
    // Calls made from this frame so far; the next one takes model base + children, so that
    // siblings never share a model.
    uint32_t children = 0;
    uint32_t modelBase = 0;
    // An asynchronous call made from this frame and not completed yet.
    bool callPending = false;
    uint32_t callNumber = 0;
    uint32_t callModel = 0;
};

// A subtree that is written again for each of its repetitions.
struct Node {
    uint32_t model;
    uint32_t target;
    std::vector<std::pair<std::unique_ptr<Node>, uint32_t>> children; // with repeat counts
    // Statements before the call (one object each) and the note of its message, the same in
    // every repetition so that the repetitions stay equal.
    std::vector<std::string> before;
    std::string note;
    // Written once inside a loop statement of loopIterations instead of repeat times.
    bool asLoop = false;
    uint32_t loopIterations = 0;
};

class Generator {
public:
    Generator(const Options& options, const std::function<void(const std::string&)>& sink)
        : options_(options), sink_(sink), random_(options.seed * 0x2545f4914f6cdd1dULL + 1) {}

    Counts run() {
        line("SF 1 " + std::string(blockIds[0]));
        line("SF 2 " + std::string(blockIds[1]));
        line("CS 1");
        block_ = 1;
        const uint32_t root = newLifeline();
        stack_.push_back(Frame{0, root, 0, block_});
        stack_.back().modelBase = random_.below(modelCount);
        while (pool() < 6)
            newLifeline();

        while (counts_.messages < options_.messages) {
            atRoot();
            switch (options_.shape) {
            case Shape::Tree:
                treeStep(5000);
                break;
            case Shape::Flat:
                flatWalk(options_.messages - counts_.messages, false);
                break;
            case Shape::Mix:
                mixStep();
                break;
            }
        }
        while (stack_.size() > 1)
            returnCall(false);
        if (stack_.back().callPending)
            completeCall();
        while (stack_.size() > 1)
            returnCall(false);
        if (options_.inputLoops && random_.percent(25)) {
            // A loop statement that the trace never closes.
            line("LS " + number(2 + random_.below(3)));
            counts_.objects += 1;
            call(siblingModel(), anyLifeline());
            returnCall(false);
        }
        flush();
        return counts_;
    }

private:
    // Output.

    void line(const std::string& text) {
        if (options_.time != Options::Time::None || options_.heap)
            beforeLine();
        put(text);
        // A line stamps at most two objects, each moving the reader's clock on by the step.
        clock_ += 2 * step_;
    }

    // A statement made of several lines: an action block, whose inner lines the reader skips,
    // so that time and heap statements come only before its first line.
    void lines(const std::string& text) {
        size_t end = text.find('\n');
        line(text.substr(0, end));
        while (end != std::string::npos) {
            const size_t start = end + 1;
            end = text.find('\n', start);
            put(text.substr(start, end == std::string::npos ? end : end - start));
            clock_ += 2 * step_;
        }
    }

    void put(const std::string& text) {
        buffer_ += text;
        buffer_ += '\n';
        ++counts_.lines;
        if (buffer_.size() >= chunkSize)
            flush();
    }

    void flush() {
        if (buffer_.empty())
            return;
        sink_(buffer_);
        buffer_.clear();
    }

    static std::string number(uint32_t value) { return std::to_string(value); }

    // Lifelines.

    // Dynamic numbers count up; every fourth one lies above a million, where the writer
    // switches to its hexadecimal form.
    uint32_t nextNumber() {
        ++numbers_;
        return numbers_ % 4 == 0 ? 2000000 + numbers_ : numbers_;
    }

    uint32_t newLifeline() {
        const uint32_t id = nextNumber();
        std::string text = "NI " + number(1 + random_.below(staticInstances)) + " " + number(id);
        if (options_.shape == Shape::Mix && random_.percent(10))
            text += " \"life " + number(id) + "\"";
        line(text);
        live_.push_back(id);
        current_ = id;
        ++counts_.objects;
        return id;
    }

    size_t pool() const { return live_.size(); }

    uint32_t anyLifeline() { return live_[random_.below(static_cast<uint32_t>(live_.size()))]; }

    bool onStack(uint32_t id) const {
        return std::any_of(stack_.begin(), stack_.end(),
                           [id](const Frame& f) { return f.source == id || f.target == id; });
    }

    void select(uint32_t id) {
        if (current_ == id)
            return;
        line("CI " + number(id));
        current_ = id;
    }

    void selectBlock(int block) {
        if (block_ == block)
            return;
        line("CS " + number(static_cast<uint32_t>(block)));
        block_ = block;
    }

    // Deletes a lifeline that no open call involves, sometimes after a destructor call whose
    // return the deletion names.
    void deleteLifeline() {
        std::vector<uint32_t> candidates;
        for (uint32_t id : live_) {
            if (id != current_ && !onStack(id))
                candidates.push_back(id);
        }
        if (candidates.empty())
            return;
        const uint32_t victim = candidates[random_.below(static_cast<uint32_t>(candidates.size()))];
        if (random_.percent(60)) {
            select(stack_.back().target);
            line("ME " + number(destructor) + " " + number(victim));
            line("MR " + number(destructor));
            line("DI " + number(victim) + " " + number(destructor));
            counts_.messages += 1;
            counts_.objects += 3;
        } else {
            line("DI " + number(victim));
            counts_.objects += 1;
        }
        live_.erase(std::find(live_.begin(), live_.end(), victim));
    }

    void changeLifelines() {
        if (pool() > 6 && random_.percent(50))
            deleteLifeline();
        else if (pool() < 24)
            newLifeline();
    }

    // Calls and returns.

    // With a note, its statement comes right before the message, which takes it.
    void call(uint32_t model, uint32_t target, const std::string& suffix = std::string(),
              const std::string& note = std::string()) {
        Frame& from = stack_.back();
        select(from.target);
        if (!note.empty()) {
            line(note);
            counts_.objects += 1;
        } else {
            maybeGlyph();
        }
        line("ME " + number(model) + " " + number(target) + suffix);
        stack_.push_back(Frame{from.target, target, model, block_});
        stack_.back().modelBase = random_.below(modelCount);
        current_ = target;
        counts_.messages += 1;
        counts_.objects += 1;
    }

    // The model of the next call from the top frame; never the one of its last call.
    uint32_t siblingModel() {
        Frame& from = stack_.back();
        return firstModel + 1 + (from.modelBase + from.children++) % (modelCount - 1);
    }

    void returnCall(bool named) {
        if (stack_.back().callPending) {
            completeCall();
            returnCall(false);
        }
        const Frame frame = stack_.back();
        stack_.pop_back();
        selectBlock(frame.block);
        maybeGlyph();
        line(named ? "MR " + number(frame.model) : std::string("MR"));
        current_ = frame.source;
        counts_.objects += 1;
    }

    void startCall() {
        Frame& from = stack_.back();
        select(from.target);
        from.callPending = true;
        // A completion takes the newest call with its number: no waiting call may share it.
        do
            from.callNumber = random_.below(50);
        while (std::any_of(stack_.begin(), stack_.end() - 1, [&from](const Frame& f) {
            return f.callPending && f.callNumber == from.callNumber;
        }));
        from.callModel = siblingModel();
        std::string text = "MC " + number(from.callNumber) + " " + number(from.callModel);
        if (random_.percent(50))
            text += " " + number(from.target);
        line(text);
        counts_.objects += 1;
    }

    // Completes the top frame's call, which opens a message like a call of its own.
    void completeCall() {
        Frame& from = stack_.back();
        from.callPending = false;
        call(from.callModel, anyLifeline(), " " + number(from.callNumber));
    }

    // Shapes.

    // A tree of calls from the root, written as often as its count says, each subtree inside
    // it too; the lifelines change between trees.
    void treeStep(uint64_t maxSize) {
        const uint32_t repeat = 1 + random_.below(4);
        const uint64_t left = options_.messages - counts_.messages;
        uint64_t size = 0;
        const std::unique_ptr<Node> tree = buildNode(0, std::min(left, maxSize) / repeat, size);
        if (options_.inputLoops && random_.percent(20)) {
            writeLoop(*tree, repeat);
        } else {
            for (uint32_t i = 0; i < repeat && counts_.messages < options_.messages; ++i)
                writeNode(*tree);
        }
        if (random_.percent(30))
            changeLifelines();
    }

    std::unique_ptr<Node> buildNode(size_t depth, uint64_t budget, uint64_t& size) {
        auto node = std::make_unique<Node>();
        node->model = firstModel + 1 + random_.below(modelCount - 1);
        node->target = anyLifeline();
        size = 1;
        if (options_.notes && random_.percent(20))
            node->note = noteLine();
        if (hasDecorationStatements() && random_.percent(20))
            node->before.push_back(decorationStatement());
        if (depth + 1 >= maxDepth)
            return node;
        const uint32_t fanout = random_.below(4);
        for (uint32_t i = 0; i < fanout && size < budget; ++i) {
            const uint32_t repeat = 1 + random_.below(5);
            if ((budget - size) / repeat == 0)
                break;
            uint64_t childSize = 0;
            std::unique_ptr<Node> child = buildNode(depth + 1, (budget - size) / repeat, childSize);
            if (options_.inputLoops && random_.percent(25)) {
                child->asLoop = true;
                const uint32_t roll = random_.below(10);
                child->loopIterations = roll == 0 ? 0 : roll == 1 ? 1 : repeat;
            }
            size += childSize * repeat;
            node->children.emplace_back(std::move(child), repeat);
        }
        return node;
    }

    void writeNode(const Node& node) {
        for (const std::string& statement : node.before) {
            lines(statement);
            counts_.objects += 1;
        }
        call(node.model, node.target, std::string(), node.note);
        for (const auto& [child, repeat] : node.children) {
            if (child->asLoop) {
                writeLoop(*child, child->loopIterations);
                continue;
            }
            for (uint32_t i = 0; i < repeat; ++i)
                writeNode(*child);
        }
        returnCall(false);
    }

    // The node once, inside a loop statement.
    void writeLoop(const Node& node, uint32_t iterations) {
        line("LS " + number(iterations));
        writeNode(node);
        line("LE");
        counts_.objects += 2;
    }

    // Calls and returns at random, to the given number of messages, ending back at the root.
    void flatWalk(uint64_t messages, bool mixed) {
        const uint64_t end = counts_.messages + messages;
        while (counts_.messages < end) {
            const size_t depth = stack_.size() - 1;
            if (depth > 0 && (depth >= maxDepth || random_.percent(45))) {
                returnCall(mixed && random_.percent(30));
                continue;
            }
            if (depth == 0 && random_.percent(10)) {
                atRoot();
                changeLifelines();
                continue;
            }
            if (hasWalkStatements() && random_.percent(12)) {
                walkStatement();
                continue;
            }
            if (mixed && mixedCall())
                continue;
            call(siblingModel(), anyLifeline());
        }
        while (stack_.size() > 1)
            returnCall(mixed && random_.percent(30));
    }

    // The rarer statements of the mixed shape; false when the walk should make a plain call.
    bool mixedCall() {
        Frame& from = stack_.back();
        const uint32_t roll = random_.below(100);
        if (from.callPending && roll < 30) {
            completeCall();
            return true;
        }
        if (!from.callPending && roll < 8) {
            startCall();
            return true;
        }
        if (roll < 12) {
            selectBlock(3 - block_);
            return false;
        }
        if (roll < 16) {
            line("ST " + number(1 + random_.below(2)));
            return false;
        }
        if (roll < 20) {
            const uint32_t file = random_.below(9);
            const uint32_t at = random_.below(999);
            line("LK \"src/file" + number(file) + ".c:" + number(at) + "\"");
            return false;
        }
        if (roll < 24) {
            static const char* const names[] = {" \"plain\"", " \"\"", " \"say \\\"hi\\\"\"",
                                                " \"back\\\\slash\"", " \"caf\xc3\xa9\""};
            const uint32_t target = anyLifeline();
            const char* const name = names[random_.below(5)];
            call(siblingModel(), target, name);
            return true;
        }
        if (roll < 27) {
            // A new number makes a modeless lifeline; sometimes it is bound right away.
            const uint32_t id = nextNumber();
            call(siblingModel(), id);
            counts_.objects += 1;
            live_.push_back(id);
            if (random_.percent(50)) {
                line("NI " + number(1 + random_.below(staticInstances)) + " " + number(id));
                // The binding of a lifeline that exists is an object of its own.
                counts_.objects += 1;
                current_ = id;
            }
            return true;
        }
        if (options_.decorations && roll < 33) {
            decorate();
            return true;
        }
        return false;
    }

    // Decorations.

    // A pending glyph, in one of the forms of its statement, for the statement written next.
    // A literal after a static text is read but not written back.
    void glyph() {
        static const char* const texts[] = {"", " \"\"", " \"say \\\"hi\\\"\"", " 201",
                                            " 202 \"extra\""};
        if (random_.percent(30))
            line("LK \"glyph" + number(random_.below(9)) + "\"");
        const uint32_t glyphNumber = random_.percent(50) ? 1 : 2000000;
        const char* const text = texts[random_.below(5)];
        line("GL " + number(glyphNumber) + text);
        counts_.objects += 1;
    }

    void maybeGlyph() {
        if (options_.decorations && random_.percent(8))
            glyph();
    }

    // A glyph on a lifeline or on none, or an action; the block form of an action also gives
    // the empty text that the action statement cannot.
    void decorate() {
        const uint32_t on = random_.percent(80) ? anyLifeline() : 0;
        static const char* const actionTexts[] = {"\"step\"", "200", "\"caf\xc3\xa9\""};
        static const char* const blockTexts[] = {"\"\"", "201", "\"run\""};
        switch (random_.below(3)) {
        case 0:
            glyph();
            line("CI " + number(on));
            current_ = on;
            return;
        case 1:
            line("AC " + std::string(actionTexts[random_.below(3)]) + " " + number(on));
            break;
        default:
            line("BA " + std::string(blockTexts[random_.below(3)]) + " " + number(on));
            line("EA");
            break;
        }
        counts_.objects += 1;
    }

    // Statements beyond the shapes, each only with its option.

    bool hasDecorationStatements() const { return options_.actions || options_.synchronisations; }
    bool hasWalkStatements() const {
        return options_.notes || options_.triggers || hasDecorationStatements();
    }

    // Time and heap statements before a line.
    void beforeLine() {
        if (options_.time == Options::Time::Every || options_.time == Options::Time::Back) {
            put(wide("TM ", advanceClock()));
        } else if (options_.time == Options::Time::Some) {
            const uint32_t roll = random_.below(1000);
            if (roll < 30) {
                put(wide("TM ", advanceClock()));
            } else if (roll < 40) {
                step_ = random_.below(100);
                if (random_.percent(20))
                    step_ += uint64_t{1 + random_.below(3)} << 32;
                put(wide("TS ", step_));
            } else if (roll < 45) {
                static const char* const units[] = {"h", "mn", "s", "ms", "us", "ns", "ps"};
                put(std::string("TU \"") + units[random_.below(7)] + "\"");
            }
        }
        if (options_.heap && random_.percent(2)) {
            const uint32_t shift = random_.below(64);
            put(wide("HS ", random_.next() >> shift));
        }
    }

    // The clock only goes forward, also past the stamps of the objects since the last TM, so
    // that no deletion lies in the reader's future (a synchronisation of all lifelines would
    // take in those deleted since). It starts just below 2 to the power 32, so that it soon
    // needs the two-word form.
    uint64_t advanceClock() {
        if (options_.time == Options::Time::Back && random_.percent(10)) {
            clock_ -= std::min<uint64_t>(clock_, random_.below(2000));
            return clock_;
        }
        clock_ += 1 + random_.below(1000);
        return clock_;
    }

    // One number, or the high and the low word when the value does not fit in 32 bits.
    static std::string wide(const char* opcode, uint64_t value) {
        if (value >> 32)
            return opcode + std::to_string(value >> 32) + " " + std::to_string(value & 0xffffffffu);
        return opcode + std::to_string(value);
    }

    // Between call trees, where no call is open: threads, triggers, empty loops, new traces.
    void atRoot() {
        if (stack_.size() != 1 || stack_.back().callPending)
            return;
        if (options_.threads && random_.percent(15))
            threadInfo();
        if (options_.overlappingThreads && random_.percent(20))
            overlappingCalls();
        if (options_.triggers)
            trigger();
        if (options_.inputLoops && random_.percent(5)) {
            line("LS " + number(random_.below(4)));
            line("LE");
            counts_.objects += 2;
        }
        if (options_.newTraces && counts_.messages > 0 && random_.percent(6))
            newTrace();
    }

    // A thread starts running or stops; no call is open, so no return is left to a thread
    // that no longer runs.
    void threadInfo() {
        const uint32_t thread = 1 + random_.below(4);
        const uint32_t state = random_.percent(60) ? 1 : 2;
        std::string text = "TI " + number(thread) + " " + number(state);
        text += " " + number(random_.below(10));
        const uint32_t naming = random_.below(8);
        if (naming == 0)
            text += " \"worker " + number(thread) + "\"";
        else if (naming == 1)
            text += " \"\"";
        line(text);
        counts_.objects += 1;
    }

    // Two threads each open a call of the same model, and the first returns before the second.
    void overlappingCalls() {
        const uint32_t first = 1 + random_.below(4);
        const uint32_t other = 1 + random_.below(3);
        const uint32_t second = other >= first ? other + 1 : other;
        const uint32_t model = siblingModel();
        selectBlock(stack_.back().block);
        const uint32_t firstSender = anyLifeline();
        const uint32_t firstTarget = anyLifeline();
        const uint32_t secondSender = anyLifeline();
        const uint32_t secondTarget = anyLifeline();
        line("TI " + number(first) + " 1 0");
        select(firstSender);
        line("ME " + number(model) + " " + number(firstTarget));
        current_ = firstTarget;
        line("TI " + number(second) + " 1 0");
        select(secondSender);
        line("ME " + number(model) + " " + number(secondTarget));
        current_ = secondTarget;
        line("TI " + number(first) + " 1 0\nMR");
        current_ = firstSender;
        line("TI " + number(second) + " 1 0\nMR");
        current_ = secondSender;
        counts_.messages += 2;
        counts_.objects += 8;
    }

    void trigger() {
        const char* opcode = nullptr;
        if (!externalTrigger_) {
            if (random_.percent(30))
                opcode = "ET";
            externalTrigger_ = opcode != nullptr;
        } else if (!triggerStart_) {
            if (random_.percent(40))
                opcode = "GA";
            triggerStart_ = opcode != nullptr;
        } else if (!triggerStop_) {
            if (random_.percent(40))
                opcode = "GS";
            triggerStop_ = opcode != nullptr;
        }
        if (opcode) {
            line(opcode);
            counts_.objects += 1;
        }
    }

    // The reader forgets every object and the binding of the blocks.
    void newTrace() {
        line("NT");
        counts_.objects = 1;
        live_.clear();
        current_ = 0;
        externalTrigger_ = triggerStart_ = triggerStop_ = false;
        line("SF 1 " + std::string(blockIds[0]));
        line("SF 2 " + std::string(blockIds[1]));
        line("CS 1");
        block_ = 1;
        stack_.back().target = newLifeline();
        while (pool() < 6)
            newLifeline();
    }

    // A note for the statement written next: literal, static, static with a literal after it
    // (read, not written back), or in a named codec.
    std::string noteLine() {
        switch (random_.below(6)) {
        case 0:
            return "NO 200";
        case 1:
            return "NO 201 \"more\"";
        case 2:
            return "NO \"ISO-8859-1\" \"caf\xe9\"";
        default:
            return "NO \"note " + number(random_.below(4)) + "\"";
        }
    }

    // One statement making one object: an action or a synchronisation.
    std::string decorationStatement() {
        const bool both = options_.actions && options_.synchronisations;
        if (options_.actions && (!both || random_.percent(50)))
            return actionStatement();
        return synchronisationStatement();
    }

    std::string actionStatement() {
        const std::string on = random_.percent(85) ? number(anyLifeline()) : std::string("0");
        switch (random_.below(5)) {
        case 0:
            return "AC 200 " + on;
        case 1:
            // An empty text stands for none: the static text follows.
            return "AC \"\" 202 " + on;
        case 2:
            // A block nested in a block is still one action, with the outer text.
            return "BA \"block\" " + on + "\nBA 201 " + on + "\nEA\nEA";
        default:
            return "AC \"act " + number(random_.below(3)) + "\" " + on;
        }
    }

    // All lifelines alive, or up to three distinct ones, sometimes with the world actor.
    std::string synchronisationStatement() {
        const uint32_t form = random_.below(5);
        if (form == 0)
            return "SA \"all\"";
        if (form == 1)
            return "SA 200";
        static const char* const texts[] = {"SY \"sync\"", "SY \"\"", "SY 202"};
        std::string text = texts[random_.below(3)];
        std::vector<uint32_t> chosen;
        const uint32_t count = 1 + random_.below(3);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = anyLifeline();
            if (std::find(chosen.begin(), chosen.end(), id) == chosen.end())
                chosen.push_back(id);
        }
        for (uint32_t id : chosen)
            text += " " + number(id);
        if (random_.percent(20))
            text += " 0";
        return text;
    }

    // In a walk: a trigger, a message with a note, a note on a lifeline (or on none), an
    // action or a synchronisation.
    void walkStatement() {
        const bool onlyTriggers = !options_.notes && !hasDecorationStatements();
        if (options_.triggers && (onlyTriggers || random_.percent(20))) {
            trigger();
            return;
        }
        const uint32_t roll = random_.below(3);
        if (options_.notes && (roll == 0 || !hasDecorationStatements())) {
            if (random_.percent(60)) {
                const uint32_t target = anyLifeline();
                const std::string note = noteLine();
                call(siblingModel(), target, std::string(), note);
                return;
            }
            const uint32_t on = random_.percent(85) ? anyLifeline() : 0;
            line(noteLine());
            line("CI " + number(on));
            current_ = on;
            counts_.objects += 1;
            return;
        }
        lines(decorationStatement());
        counts_.objects += 1;
    }

    void mixStep() {
        const uint32_t roll = random_.below(100);
        if (roll < 35)
            treeStep(300);
        else if (roll < 80)
            flatWalk(1 + random_.below(200), true);
        else if (roll < 97)
            changeLifelines();
        else
            deleteAll();
    }

    // Ends every lifeline and starts again with a new root and pool.
    void deleteAll() {
        if (stack_.size() > 1 || stack_.back().callPending)
            return;
        line("DA");
        counts_.objects += 1;
        live_.clear();
        current_ = 0;
        const uint32_t root = newLifeline();
        stack_.back().target = root;
        while (pool() < 6)
            newLifeline();
    }

    const Options& options_;
    const std::function<void(const std::string&)>& sink_;
    Random random_;
    std::string buffer_;
    Counts counts_;
    std::vector<Frame> stack_;
    std::vector<uint32_t> live_;
    uint32_t current_ = 0;
    int block_ = 0;
    uint32_t numbers_ = 0;
    // At or above the reader's clock.
    uint64_t clock_ = 4294960000ULL;
    uint64_t step_ = 0;
    bool externalTrigger_ = false;
    bool triggerStart_ = false;
    bool triggerStop_ = false;
};

} // namespace

bool parseShape(const std::string& name, Shape& shape) {
    if (name == "tree")
        shape = Shape::Tree;
    else if (name == "flat")
        shape = Shape::Flat;
    else if (name == "mix")
        shape = Shape::Mix;
    else
        return false;
    return true;
}

bool parseTime(const std::string& name, Options::Time& time) {
    if (name == "none")
        time = Options::Time::None;
    else if (name == "some")
        time = Options::Time::Some;
    else if (name == "every")
        time = Options::Time::Every;
    else if (name == "back")
        time = Options::Time::Back;
    else
        return false;
    return true;
}

std::string configurationText() {
    return "tcf {\n"
           "    name = \"gen\";\n"
           "    id_length = 2;\n"
           "    style { name = \"plain\"; id = 1; }\n"
           "    style { name = \"bold\"; id = 2; text { style = BOLD; } }\n"
           "    instance_type { id = Task; }\n"
           "    instance_type { id = Pool; naming = (\"%2_%1\", D_OCCURENCE, STATIC_NAME); }\n"
           "    thread_state { name = \"running\"; id = 1; is_active_state = true; }\n"
           "    thread_state { name = \"waiting\"; id = 2; }\n"
           "    glyph { name = \"failed\"; id = 1; type = CALL_FAILED; }\n"
           "    glyph { name = \"probe\"; id = 2000000; type = VERIFICATION_POINT_FAILED; }\n"
           "}\n";
}

std::string staticText() {
    std::string text;
    for (int b = 0; b < blockCount; ++b) {
        text += "DB \"gen\"\nID ";
        text += blockIds[b];
        text += "\nSO \"gen.c\" 0 \"txt\"\n";
        for (uint32_t i = 1; i <= staticInstances; ++i) {
            text += "LK " + std::to_string(10 * i) + "\n";
            text += std::string("IN \"") + (i % 2 ? "Task" : "Pool") + "\" " + std::to_string(i) +
                    " \"s" + std::to_string(i) + "\"\n";
        }
        for (uint32_t m = firstModel; m < firstModel + modelCount; ++m)
            text += "MS " + std::to_string(m) + " \"m" + std::to_string(m) + "\"\n";
        for (uint32_t t = firstText; t < firstText + textCount; ++t)
            text += "TX " + std::to_string(t) + " \"text " + std::to_string(t) + "\"\n";
        text += "ED\n";
    }
    return text;
}

Counts generateDynamic(const Options& options,
                       const std::function<void(const std::string&)>& sink) {
    return Generator(options, sink).run();
}

std::string dynamicText(const Options& options, Counts* counts) {
    std::string text;
    const Counts made =
        generateDynamic(options, [&text](const std::string& piece) { text += piece; });
    if (counts)
        *counts = made;
    return text;
}

} // namespace tracegen
