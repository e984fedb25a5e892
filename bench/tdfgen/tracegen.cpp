// The simulated program behind the synthetic traces.
//
// The generator keeps the state the reader will have after each line it writes (current
// lifeline, selected block, open calls as a stack of frames, live lifelines), so every line it
// writes is accepted without a diagnostic and it can count the objects the reader will create.
// A frame is one open message; the bottom frame stands for the root lifeline and is never
// returned. Repetitions are whole subtrees written again with the same models and lifelines;
// they never create or delete a lifeline, since that would break the repetition. Random
// numbers come from a small generator of our own, so that the same seed gives the same bytes
// on every platform.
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
        flush();
        return counts_;
    }

private:
    // Output.

    void line(const std::string& text) {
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

    void call(uint32_t model, uint32_t target, const std::string& suffix = std::string()) {
        Frame& from = stack_.back();
        select(from.target);
        maybeGlyph();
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
        for (uint32_t i = 0; i < repeat && counts_.messages < options_.messages; ++i)
            writeNode(*tree);
        if (random_.percent(30))
            changeLifelines();
    }

    std::unique_ptr<Node> buildNode(size_t depth, uint64_t budget, uint64_t& size) {
        auto node = std::make_unique<Node>();
        node->model = firstModel + 1 + random_.below(modelCount - 1);
        node->target = anyLifeline();
        size = 1;
        if (depth + 1 >= maxDepth)
            return node;
        const uint32_t fanout = random_.below(4);
        for (uint32_t i = 0; i < fanout && size < budget; ++i) {
            const uint32_t repeat = 1 + random_.below(5);
            if ((budget - size) / repeat == 0)
                break;
            uint64_t childSize = 0;
            std::unique_ptr<Node> child = buildNode(depth + 1, (budget - size) / repeat, childSize);
            size += childSize * repeat;
            node->children.emplace_back(std::move(child), repeat);
        }
        return node;
    }

    void writeNode(const Node& node) {
        call(node.model, node.target);
        for (const auto& [child, repeat] : node.children) {
            for (uint32_t i = 0; i < repeat; ++i)
                writeNode(*child);
        }
        returnCall(false);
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
                changeLifelines();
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
            line("LK \"src/file" + number(random_.below(9)) + ".c:" + number(random_.below(999)) +
                 "\"");
            return false;
        }
        if (roll < 24) {
            static const char* const names[] = {" \"plain\"", " \"\"", " \"say \\\"hi\\\"\"",
                                                " \"back\\\\slash\"", " \"caf\xc3\xa9\""};
            call(siblingModel(), anyLifeline(), names[random_.below(5)]);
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
        line("GL " + number(random_.percent(50) ? 1 : 2000000) + texts[random_.below(5)]);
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

std::string configurationText() {
    return "tcf {\n"
           "    name = \"gen\";\n"
           "    id_length = 2;\n"
           "    style { name = \"plain\"; id = 1; }\n"
           "    style { name = \"bold\"; id = 2; text { style = BOLD; } }\n"
           "    instance_type { id = Task; }\n"
           "    instance_type { id = Pool; naming = (\"%2_%1\", D_OCCURENCE, STATIC_NAME); }\n"
           "    thread_state { name = \"running\"; id = 1; is_active_state = true; }\n"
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
