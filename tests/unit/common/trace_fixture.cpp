// The shared configuration, definition blocks, reader and writers of the tests
// (trace_fixture.h).
#include "trace_fixture.h"

#include "definitions.h"
#include "foldedwriter.h"
#include "objects.h"
#include "tracefold.h"
#include "traceoutput.h"
#include "writer.h"

#include <gtest/gtest.h>

namespace tracefixture {

// The options land at the end of the "main" block, after its styles, types, states and glyphs, so
// they must be statements that are valid inside a tcf block. The second configuration differs in
// its id_length, 1 instead of 2.
std::string configuration(const std::string& options) {
    return R"(
tcf {
    name = "main";
    id_length = 2;
    style { name = "s1"; id = 1; }
    style { name = "s2"; id = 2; }
    instance_type { id = Task; style = 2; }
    instance_type { id = Pool; naming = ("%2_%1", D_OCCURENCE, STATIC_NAME); }
    thread_state { name = "running"; id = 1; is_active_state = true; }
    thread_state { name = "ready"; id = 2; }
    glyph { name = "g"; id = 1; }
    glyph { name = "failed"; id = 2; type = CALL_FAILED; }
    )" + options +
           R"(
}
tcf { name = "other"; id_length = 1; }
)";
}

// Numbers are unique only within a block: MS 12 is "f" in the third block and "f2" in the fourth,
// IN 20 is "u" in the second and "srv" in the third. Names repeat as well, "g" being MS 4 in the
// first block and MS 7 in the second. Expected traces depend on these values, so a change here
// reaches every test that feeds the blocks.
const char* const definitionBlocks =
    "DB \"main\"\nID 1 1\nIN \"Task\" 10 \"t\"\nIN \"Task\" 12 \"srv\"\nIN \"Task\" 13 \"cli\"\n"
    "IN \"Pool\" 14 \"pool\"\nMS 3 \"f\"\nMS 4 \"g\"\nMS 5 \"dtor\"\nMS 6 \"h\"\n"
    "TX 7 \"seven\"\nTX 8 \"eight\"\nED\n"
    "DB \"main\"\nID 1 2\nIN \"Task\" 20 \"u\"\nMS 3 \"f\"\nMS 7 \"g\"\nED\n"
    "DB \"main\"\nID 3 2000000\nIN \"Task\" 20 \"srv\"\nIN \"Task\" 21 \"cli\"\nST 1\n"
    "IN \"Task\" 23 \"styled\"\nMS 12 \"f\"\nMS 13 \"g\"\nMS 5 \"dtor\"\nTX 30 \"static text\"\n"
    "ED\n"
    "DB \"main\"\nID 4 5\nIN \"Task\" 22 \"other\"\nMS 12 \"f2\"\nED\n";

// Positions are taken once, here. An object the reader adds afterwards is named "?", so a Dumper
// has to be made after the lines are fed.
Dumper::Dumper(const TraceReader& reader) : reader_(reader) {
    for (size_t i = 0; i < reader.objects().size(); ++i)
        positions_[reader.objects()[i]] = static_cast<int>(i);
}

std::string Dumper::trace() {
    std::string text;
    for (const TDFObject* object : reader_.objects()) {
        // A null entry still takes a line of its own, which keeps the lines, counted from 0, in
        // step with the "#" positions.
        if (object)
            objectdump::writeLine(text, object, objectdump::Form::Read, *this);
        else
            text += "null";
        text += '\n';
    }
    return text;
}

std::string Dumper::line(const TDFObject* object) {
    std::string text;
    objectdump::writeLine(text, object, objectdump::Form::Read, *this);
    return text;
}

void Dumper::object(std::string& out, const TDFObject* object) {
    auto found = positions_.find(object);
    out += found == positions_.end() ? "?" : "#" + std::to_string(found->second);
}

void Dumper::lifeline(std::string& out, const TDFInstance* instance) {
    out += "i" + std::to_string(instance->instanceId);
}

void Dumper::definition(std::string& out, const TDFDBObject* definition) {
    // The number stands without its block, so definitions with the same number in two blocks look
    // alike in a dump.
    out += std::to_string(definition->id);
}

const TDFInstanceDelete* Dumper::deletionOf(const TDFMessageReturn* messageReturn) {
    return reader_.destructorDeletionOf(messageReturn);
}

// The capture starts before the body runs, so diagnostics from reading the configuration are
// collected too. The tree and the configurations are handed on as plain pointers while the fixture
// keeps the ownership.
ReaderFixture::ReaderFixture(const std::string& configText) : capture_(diagnostics_) {
    root_.reset(ResourceNode::readText(configText.c_str(), "test.tcf"));
    configs_ = loadTcf(root_.get());
    loader_ = std::make_unique<TraceReader>(configs_.get());
}

void ReaderFixture::feed(const std::string& text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines inside the text are fed, but the empty rest after a final line feed is not:
        // "a\n" feeds one line, "a\n\nb" feeds three, the second one empty, and an empty text
        // feeds none.
        if (end > start || end < text.size())
            feedLine(text.data() + start, text.data() + end);
        start = end + 1;
    }
}

void ReaderFixture::feedLine(const char* begin, const char* end) {
    if (!lexed_)
        return loader_->processLine(begin, end);
    LexedBatch batch;
    // The reference points into batch.lines, so no other line may be added while it is in use.
    LexedLine& line = batch.lines.emplace_back();
    lexLine(begin, end, line);
    // A line that stays text is not fully described by its lexed form, so the batch carries its
    // bytes as well: one span from 0 over the whole length, {0, 8} for eight bytes.
    if (line.form == LexedLine::Form::Text) {
        batch.spans.push_back({0, static_cast<std::size_t>(end - begin)});
        batch.text.assign(begin, end);
    }
    loader_->processLexed(line, batch);
}

std::unique_ptr<ReaderFixture> afterBlocks(bool select, const std::string& options) {
    auto fixture = std::make_unique<ReaderFixture>(configuration(options));
    fixture->feed(definitionBlocks);
    if (select)
        fixture->feed("SF 1 1 1\n");
    // Checked before any test line is fed, so that diagnostics a test sees later come from its own
    // lines and not from the blocks.
    EXPECT_EQ(fixture->diagnostics(), "") << "definition blocks";
    fixture->loader().setFileName("test");
    return fixture;
}

// Runs each case twice, on a fresh fixture each time: once through processLine, once through
// lexLine and processLexed. Both ways must give the same trace and diagnostics. The definition
// blocks are read as plain text in both runs, since feedLexed is called after them.
void check(const Case& c, const std::string& options) {
    for (const bool lexed : {false, true}) {
        auto fixture = afterBlocks(c.select, options);
        if (lexed)
            fixture->feedLexed();
        fixture->feed(c.lines);
        const char* const form = lexed ? " (lexed ahead)" : "";
        EXPECT_EQ(fixture->trace(), c.trace) << c.name << form;
        EXPECT_EQ(fixture->diagnostics(), c.diagnostics) << c.name << form;
    }
}

// One writer takes all objects in trace order, so whatever it keeps between two of them, such as
// its current instance, carries over as in a whole file.
std::string writeAll(const TraceReader& reader) {
    StringTraceOutput output;
    TraceWriter writer(output);
    for (TDFObject* object : reader.objects())
        writer.writeObject(object);
    return output.text();
}

std::string written(TraceFold& fold, TDFInstance* current) {
    StringTraceOutput output;
    TraceWriter writer(output);
    // Set before anything is written: the writer is new and knows nothing of the events that came
    // ahead of the fold's items, so the caller says which lifeline was current there.
    writer.setCurrentInstance(current);
    writeFolded(writer, fold.items(), fold.size(), false);
    return output.text();
}

} // namespace tracefixture
