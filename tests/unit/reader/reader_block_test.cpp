// Definition blocks, their selection, and the reader core: dispatch, diagnostics, error limit,
// silent mode.
#include "trace_fixture.h"

#include "definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tracefixture::ReaderFixture;

// The shared configuration: "main" with identification numbers of two, "other" of one. The
// cases feed definition blocks of their own.
const std::string config = tracefixture::configuration();

// Returns the part with its leading blank, so that the caller can append it as it is. A null link
// adds nothing, but an empty one that is not null would still show as " link=".
std::string linkOf(const TDFDBObject* object) {
    const QString link = object->link();
    return link.isNull() ? "" : " link=" + link.toStdString();
}

// Writes the number and name, then just those properties that are set, in a fixed order: style,
// line, label, link. Message 5 "f" with label Op in the source main.c becomes: 5 "f" label="Op"
// link=main.cOp.
std::string dbObject(const TDFDBObject* object) {
    std::string text = std::to_string(object->id) + " \"" + object->name.toStdString() + "\"";
    if (object->style)
        text += " style=" + std::to_string(object->style->id);
    if (object->linkNumber)
        text += " line=" + std::to_string(object->linkNumber);
    if (!object->linkLabel.isNull())
        text += " label=\"" + object->linkLabel.toStdString() + "\"";
    return text + linkOf(object);
}

// One line per accepted block: configuration, identification, source, then its declarations.
std::string blocks(const TraceReader& loader) {
    std::string text;
    for (const TDFDefinitionBlock* block : loader.blocks()) {
        text += "block " + (block->config ? block->config->name.toStdString() : "none") + " [";
        for (size_t i = 0; i < block->ids.size(); ++i)
            text += (i ? " " : "") + std::to_string(block->ids[i]);
        text += "]";
        // The type prints as its enumerator's number; the cases below expect 0 for txt and 1 for
        // xrd.
        if (block->source)
            text += " source=\"" + block->source->fileName.toStdString() + "\"/" +
                    std::to_string(block->source->date) + "/" +
                    std::to_string(static_cast<int>(block->source->type));
        text += "\n";
        // Instances, and texts further down, print in the order the block holds them, so an
        // expected text must list them that way.
        for (const TDFDBInstance* instance : block->instances) {
            text += " IN " + dbObject(instance);
            if (instance->superInstance)
                text += " super=" + std::to_string(instance->superInstance->id);
            text += "\n";
        }
        std::vector<const TDFDBMessage*> messages;
        for (const TDFDBMessage* message : block->messages)
            messages.push_back(message);
        // Sorting by number makes the text independent of the order in which the block hands its
        // messages out.
        std::sort(messages.begin(), messages.end(), [](auto* a, auto* b) { return a->id < b->id; });
        for (const TDFDBMessage* message : messages)
            text += " MS " + dbObject(message) + "\n";
        for (const TDFDBText* t : block->texts)
            text += " TX " + dbObject(t) + "\n";
    }
    return text;
}

// One run of the reader: the lines fed, the accepted blocks as the function blocks() writes them,
// and the exact diagnostics. An empty blocks text means that no block was accepted.
struct BlockCase {
    const char* name;
    const char* lines;
    const char* blocks;
    const char* diagnostics;
};

const BlockCase blockCases[] = {
    {"a complete block",
     "DB \"main\"\nID 1 2\nSO \"main.c\" 7 \"txt\"\nST 1\nLK 120\nIN \"Task\" 4 \"x\"\n"
     "LK \"Op\"\nMS 5 \"f\"\nTX 6 \"t\"\nED\n",
     "block main [1 2] source=\"main.c\"/7/0\n"
     " IN 4 \"x\" style=1 line=120 link=main.c:120\n"
     " MS 5 \"f\" label=\"Op\" link=main.cOp\n"
     " TX 6 \"t\"\n",
     ""},
    {"a label goes to the next declaration only",
     "DB \"main\"\nID 1 2\nSO \"model.xrd\" 0 \"xrd\"\nLK \"A\"\nIN \"Task\" 1 \"i\"\n"
     "MS 2 \"m\"\nED\n",
     "block main [1 2] source=\"model.xrd\"/0/1\n"
     " IN 1 \"i\" label=\"A\" link=xrd#model.xrd#A\n"
     " MS 2 \"m\" link=xrd#model.xrd#\n",
     ""},
    {"a second block of another configuration is skipped",
     "DB \"main\"\nID 1 1\nED\nDB \"other\"\nID 3\nMS 1 \"x\"\nED\n", "block main [1 1]\n",
     "test:4:configuration mistmatch the current, skipping this definition block\n"
     "test:7:definition block has no id\n"},
    {"an undefined configuration", "DB \"nothing\"\nID 1\nED\n", "",
     "test:1:undefined configuration name\ntest:3:definition block has no id\n"},
    {"a configuration name that is no string", "DB main\nED\n", "",
     "test:1:configuration name must be a string\ntest:2:definition block has no id\n"},
    {"identification errors",
     "DB \"main\"\nID 1 2 3\nED\nDB \"main\"\nID 1\nID 2\nED\nDB \"main\"\nID 1 x\nED\n", "",
     "test:2:too many id defined\ntest:3:definition block has no id\n"
     "test:6:id statement already defined\ntest:9:wrong block identification\n"
     "test:10:definition block has no id\n"},
    {"fewer identification numbers than the length", "DB \"main\"\nID 7\nED\n",
     "block main [7 0]\n", ""},
    {"a number already taken rejects the block",
     "DB \"main\"\nID 1 1\nIN \"Task\" 4 \"x\"\nMS 4 \"f\"\nED\n", "",
     "test:4:id already defined\n"},
    {"declaration errors",
     "DB \"main\"\nID 1 1\nIN Task 1 \"x\"\nED\nDB \"main\"\nID 1 1\nIN \"Nope\" 1 \"x\"\nED\n"
     "DB \"main\"\nID 1 1\nIN \"Task\" x \"x\"\nED\nDB \"main\"\nID 1 1\nIN \"Task\" 1 x\nED\n"
     "DB \"main\"\nID 1 1\nMS x\nTX\nED\nDB \"main\"\nID 1 1\nTX 1 2\nED\n",
     "",
     "test:3:type parameter must be a string\ntest:7:undefined instance type\n"
     "test:11:wrong identification\ntest:15:name parameter must be a string\n"
     "test:19:can't read MS number\ntest:24:second parameter must be a string\n"},
    {"source errors",
     "DB \"main\"\nID 1 1\nSO \"a\" 1 \"TXT\"\nED\nDB \"main\"\nID 1 1\nSO \"a\" 1 \"\"\n"
     "SO \"b\" 1 \"\"\nED\nDB \"main\"\nID 1 1\nSO a\nED\nDB \"main\"\nID 1 1\nSO \"a\" x\nED\n"
     "DB \"main\"\nID 1 1\nSO \"a\" 1 txt\nED\n",
     "",
     "test:3:unknown source type\ntest:8:source already defined\n"
     "test:12:file name must be a string\ntest:16:wrong date format\n"
     "test:20:source type must be a string\n"},
    {"styles: unknown numbers and no block",
     "ST 1\nDB \"main\"\nID 1 1\nST 99\nIN \"Task\" 1 \"x\"\nED\n",
     "block main [1 1]\n IN 1 \"x\"\n",
     "test:1:no current definition block defined (or definition block without tcf link)\n"
     "test:4:can't retrieve style\n"},
    {"link numbers and labels", "DB \"main\"\nID 1 1\nLK 120\nTX 7 \"t\"\nTX 8 \"u\"\nLK x\nED\n",
     "", "test:6:link id must be a number\n"},
    {"super instances",
     "DB \"main\"\nID 1 2\nIN \"Task\" 3 \"base\"\nSI 3\nIN \"Task\" 4 \"derived\"\nED\n"
     "DB \"main\"\nID 5 5\nSI 3 1 2\nIN \"Task\" 6 \"far\"\nSI 3 9 9\nIN \"Task\" 7 \"none\"\n"
     "ED\n",
     "block main [1 2]\n IN 3 \"base\"\n IN 4 \"derived\" super=3\n"
     "block main [5 5]\n IN 6 \"far\" super=3\n IN 7 \"none\"\n",
     ""},
    {"super instance errors",
     "DB \"main\"\nID 1 2\nSI 9\nED\nDB \"main\"\nID 1 3\nSI x\nED\nDB \"main\"\nID 1 4\n"
     "SI 3 1 x\nED\n",
     "",
     "test:3:referenced super instance not found\ntest:7:super-instance id must be a number\n"
     "test:11:wrong block identification\n"},
    {"a rejected block ignores its lines up to its end",
     "DB \"main\"\nID 1 1 1\nDB \"x\"\nQQ\nED\nDB \"main\"\nCA anything\nUS x\nZZ\nID 2 2\nED\n",
     "block main [2 2]\n",
     "test:2:too many id defined\ntest:5:definition block has no id\n"
     "test:9:unknown opcode in TSF file\n"},
};

// Some rules show just in the table. Missing identification numbers count as 0, so "ID 7" gives [7
// 0]. An instance and a message of one block cannot share a number. SI looks in the current block
// unless block numbers follow: "SI 3 1 2" finds instance 3 of block [1 2]. "SI 3 9 9" names an
// unknown block and leaves the instance without a super instance and without a diagnostic, while
// an unknown number in the current block is an error.
TEST(ReaderBlocks, Statements) {
    for (const BlockCase& c : blockCases) {
        // A new reader for each case, so that line numbers start at 1 and no block of an earlier
        // case shows in the output or answers an SI.
        ReaderFixture fixture(config);
        fixture.loader().setFileName("test");
        fixture.feed(c.lines);
        EXPECT_EQ(blocks(fixture.loader()), c.blocks) << c.name;
        EXPECT_EQ(fixture.diagnostics(), c.diagnostics) << c.name;
    }
}

const char* const twoBlocks =
    "DB \"main\"\nID 1 1\nMS 1 \"a\"\nED\nDB \"main\"\nID 1 2\nMS 1 \"b\"\nED\n";

struct SelectionCase {
    const char* name;
    const char* lines;
    const char* diagnostics;
};

// The style statement shows which block is selected: style 1 exists in every block here, so
// "can't retrieve style" is absent exactly when a block is selected.
const SelectionCase selectionCases[] = {
    {"SF binds and selects", "SF 5 1 1\nST 1\n", ""},
    {"SF without block", "SF 5 9 9\nST 1\n", "test:9:definition block not found (SF)\n"},
    {"SF rebinds a number", "SF 5 1 1\nSF 5 1 2\nCS 5\nST 1\n", ""},
    {"CS of an unbound number", "CS 9\nST 1\n", "test:9:definition block not found (CS)\n"},
    {"ten identification numbers", "SF 5 1 2 3 4 5 6 7 8 9 10\nST 1\n",
     "test:9:internal error: sf_id overflow\n"
     "test:10:no current definition block defined (or definition block without tcf link)\n"},
    {"nine identification numbers match nothing", "SF 5 1 2 3 4 5 6 7 8 9\n",
     "test:9:definition block not found (SF)\n"},
    {"silence until the next selection", "CS 9\nST 1\nZZ\nSF 1 1 1\nZZ\n",
     "test:9:definition block not found (CS)\n"
     "test:12:due to previous error, restart analyzing at this line (3 lines skipped)\n"
     "test:13:unknown opcode or unexpected opcode\n"},
    {"a failing CS while silent warns and stays silent", "CS 9\nCS 8\nZZ\n",
     "test:9:definition block not found (CS)\n"
     "test:10:due to previous error, restart analyzing at this line (1 lines skipped)\n"
     "test:10:definition block not found (CS)\n"},
};

TEST(ReaderBlocks, Selection) {
    for (const SelectionCase& c : selectionCases) {
        ReaderFixture fixture(config);
        fixture.loader().setFileName("test");
        fixture.feed(twoBlocks);
        ASSERT_EQ(fixture.diagnostics(), "");
        fixture.feed(c.lines);
        EXPECT_EQ(fixture.diagnostics(), c.diagnostics) << c.name;
    }
}

TEST(ReaderCore, Dispatch) {
    ReaderFixture fixture(config);
    fixture.feed("XX\nE\n   \nED\nEA\ntdp 1\ntd p 2\ntdp\ntdx\nOT x\nUS\n\nDB \"main\"\nDB\n");
    EXPECT_EQ(fixture.diagnostics(), "<tdf>:1:unknown opcode or unexpected opcode\n"
                                     "<tdf>:2:unknown opcode or unexpected opcode\n"
                                     "<tdf>:3:unknown opcode or unexpected opcode\n"
                                     "<tdf>:4:unknown opcode or unexpected opcode\n"
                                     "<tdf>:5:unknown opcode or unexpected opcode\n"
                                     "<tdf>:8:unknown opcode or unexpected opcode\n"
                                     "<tdf>:9:unknown opcode or unexpected opcode\n"
                                     "<tdf>:14:unknown opcode in TSF file\n");
}

TEST(ReaderCore, LexicalErrorsAreReportedOnce) {
    ReaderFixture fixture(config);
    fixture.loader().setFileName("t");
    // Each block fails on one number: the lexer's error comes first, then the ID statement's on
    // the same line, then ED's, since the block never got an id. That makes three messages for
    // each of the four blocks.
    fixture.feed(
        "DB \"main\"\nID 1 12x\nED\nDB \"main\"\nID 1 ff\nED\nDB \"main\"\nID 123456789012\nED\n"
        "DB \"main\"\nID 100000000h\nED\n");
    EXPECT_EQ(
        fixture.diagnostics(),
        "t:2:bad number\nt:2:wrong block identification\nt:3:definition block has no id\n"
        "t:5:hexadecimal number must be terminated by 'h'\nt:5:wrong block identification\n"
        "t:6:definition block has no id\n"
        "t:8:number overflow\nt:8:wrong block identification\nt:9:definition block has no id\n"
        "t:11:32 bits number overflow\nt:11:wrong block identification\n"
        "t:12:definition block has no id\n");
}

TEST(ReaderCore, ErrorLimit) {
    ReaderFixture fixture(config);
    fixture.loader().setFileName("t");
    // errorCount outlives the fixture and may hold errors of earlier tests, so just the difference
    // counts.
    const int before = errorCount;
    std::string lines;
    for (int i = 0; i < 150; ++i)
        lines += "ZZ\n";
    lines += "SF 5 1 1\n"; // a warning would only come in silent mode; none after the limit
    fixture.feed(lines);
    const std::string printed = fixture.diagnostics();
    // The limit message ends in two line feeds, which gives 100 + 2.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 102); // 100 errors, the limit
    EXPECT_NE(printed.find("t:100:unknown opcode or unexpected opcode\n"
                           "t:101:error limit reached, continue to parsing silently.\n\n"),
              std::string::npos);
    EXPECT_EQ(printed.find("t:102:"), std::string::npos);
    EXPECT_EQ(errorCount - before, 101);
}

TEST(ReaderCore, WarningAfterExactlyHundredErrors) {
    ReaderFixture fixture(config);
    fixture.loader().setFileName("t");
    fixture.feed(twoBlocks);
    std::string lines = "CS 9\n"; // error 1, silent
    lines += "SF 1 1 1\n";        // warning, not silent any more
    for (int i = 0; i < 98; ++i)
        lines += "ZZ\n";
    lines += "CS 9\nCS 9\n"; // error 100 (silent again), then the warning is printed
    fixture.feed(lines);
    const std::string printed = fixture.diagnostics();
    EXPECT_NE(printed.find("t:109:definition block not found (CS)\n"
                           "t:110:due to previous error, restart analyzing at this line (1 lines "
                           "skipped)\n"
                           "t:110:error limit reached, continue to parsing silently.\n\n"),
              std::string::npos)
        << printed;
}

TEST(ReaderCore, StaticFileEndingInsideABlockGoesOnInTheNext) {
    ReaderFixture fixture(config);
    fixture.feed("DB \"main\"\nID 4 4\n");
    // The block has no ED yet; naming a new file must leave it open, with its numbers 4 4, so that
    // the MS and ED that follow still belong to it.
    fixture.loader().setFileName("second");
    fixture.feed("MS 1 \"f\"\nED\n");
    EXPECT_EQ(blocks(fixture.loader()), "block main [4 4]\n MS 1 \"f\"\n");
    EXPECT_EQ(fixture.diagnostics(), "");
}

TEST(ReaderCore, LongLinesAreReadWhole) {
    ReaderFixture fixture(config);
    // With this name the MS line is 100007 bytes long before its line feed, so a reader with a
    // smaller fixed line buffer would cut it.
    const std::string name(100000, 'n');
    fixture.feed("DB \"main\"\nID 1 1\nMS 1 \"" + name + "\"\nED\n");
    ASSERT_EQ(fixture.loader().blocks().size(), 1u);
    EXPECT_EQ(fixture.loader().blocks()[0]->findMessage(1)->name.size(), 100000);
    EXPECT_EQ(fixture.diagnostics(), "");
}

} // namespace
