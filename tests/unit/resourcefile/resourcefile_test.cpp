// Tests of the resource-file reader.
//
// Most cases are one line of input and one line of expected text: good inputs are compared
// through a canonical dump of the tree, bad inputs through the exact diagnostics they print.
// Includes need real files and get a temporary directory of their own.
#include "resourcefile.h"

#include "diagnostics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sstream>
#include <string>

namespace {

// Works on the UTF-8 bytes of the text. Quotes and backslashes get a backslash before them,
// newline and tab become \n and \t, and other bytes pass unchanged, so expected dumps hold
// non-ASCII characters as raw bytes. Going byte by byte can't split a character, as no byte of a
// multi-byte UTF-8 sequence equals an ASCII one.
std::string quote(const QString& text) {
    std::string out = "\"";
    for (const char c : text.toStdString()) {
        // Only the backslash is added here; the character itself follows through the last branch
        // below, so a"b comes out as "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

// Declared ahead because groups make the two functions recursive: dumpNode calls dumpChain for a
// group's entries, which calls dumpNode for each of them.
std::string dumpChain(const ResourceNode* first, bool positions);

// name=value, name{entries} for a group; list elements and unnamed groups without a name.
std::string dumpNode(ResourceNode* node, bool positions) {
    std::string out;
    if (positions)
        out += std::to_string(node->line()) + ":" + std::to_string(node->column()) + ":";
    out += node->name().toStdString();
    // Groups return before the equals sign is added: a named one reads g{a=1}, one inside a list
    // just {a=1}.
    if (ResourceGroup* group = node->toGroup())
        return out + "{" + dumpChain(group->value(), positions) + "}";
    // List elements have an empty name and so get no equals sign: l = (A, 2) gives l=(A,2), not
    // l=(=A,=2).
    if (!node->name().isEmpty())
        out += "=";
    if (ResourceList* list = node->toList()) {
        out += "(";
        // Commas are written only between elements, so a trailing comma in the input leaves no
        // trace and an empty list reads ().
        for (ResourceNode* element = list->value(); element; element = element->next())
            out += dumpNode(element, positions) + (element->next() ? "," : "");
        return out + ")";
    }
    if (ResourceInt* integer = node->toInt())
        return out + std::to_string(integer->value());
    if (ResourceBoolean* boolean = node->toBoolean())
        return out + (boolean->value() ? "true" : "false");
    if (ResourceRGB* rgb = node->toRGB())
        return out + "rgb(" + std::to_string(rgb->red()) + "," + std::to_string(rgb->green()) +
               "," + std::to_string(rgb->blue()) + ")";
    // The quotes keep a string apart from the other values: "true" in quotes is a string, bare
    // true a boolean, bare NESTED an identifier.
    if (ResourceString* string = node->toString())
        return out + quote(string->value());
    if (ResourceIdentifier* identifier = node->toIdentifier())
        return out + identifier->value().toStdString();
    // Reached when none of the casts above accepts the node. No expected text holds a question
    // mark, so such a node fails the comparison instead of passing unnoticed.
    return out + "?";
}

// Follows the sibling links from the given node and puts semicolons only between entries. A null
// start gives an empty string, which is how an empty group comes to read b{} and a missing tree
// "". The const_cast is there because dumpNode takes a non-const pointer.
std::string dumpChain(const ResourceNode* first, bool positions) {
    std::string out;
    for (const ResourceNode* node = first; node; node = node->next())
        out += dumpNode(const_cast<ResourceNode*>(node), positions) + (node->next() ? ";" : "");
    return out;
}

// Reads text under the name "in.tcf"; diagnostics holds what was printed, errors how many
// errors were counted.
struct Read {
    // The file name need not exist on disk: it appears in diagnostics and node positions, and its
    // directory is where relative includes are looked up. The include tests use that by passing a
    // main.tcf they never write.
    explicit Read(const std::string& text, const QString& fileName = "in.tcf") {
        std::ostringstream out;
        // Has to be in place before readText runs, or its messages would miss the stream that
        // diagnostics is filled from.
        DiagnosticCapture capture(out);
        // errorCount carries on from earlier reads in the same process, so only the difference
        // across this read says anything about it.
        const int before = errorCount;
        tree.reset(ResourceNode::readText(QByteArray::fromStdString(text), fileName));
        diagnostics = out.str();
        errors = errorCount - before;
    }
    std::string dump(bool positions = false) const { return dumpChain(tree.get(), positions); }

    // Stays null both after an error and when the text has no entries; errors and diagnostics tell
    // the two apart.
    ResourceTree tree;
    std::string diagnostics;
    int errors = 0;
};

// Used by two tables: goodCases expects the plain dump, positionCases the one with a line and
// column before each node.
struct GoodCase {
    const char* input;
    const char* dump;
};

// Bytes before a letter such as a or b are written in octal, because a hex escape would take that
// letter as a further digit: \xffb is not \xff followed by b. The cases also fix that an unknown
// escape such as \q gives the bare character, that leading zeros stay decimal (007 is 7), that rgb
// and include are ordinary names or values where no bracket or string follows them, and that
// repeated names are all kept in file order.
const GoodCase goodCases[] = {
    {"a = 1;", "a=1"},
    {"a = -5; b = +7; c = 0x1F; d = 0xffFF; e = 2147483647; f = -2147483648; g = 007; h = 0;",
     "a=-5;b=7;c=31;d=65535;e=2147483647;f=-2147483648;g=7;h=0"},
    {"x = 0x7FFFFFFF;", "x=2147483647"},
    {R"(s = "a\"b\\c\nd\te\qf";)", R"(s="a\"b\\c\nd\teqf")"},
    {"s = \"\"; t = \"# no comment\";", R"(s="";t="# no comment")"},
    {"s = \"\xc3\xa9\xe4\xb8\xad\";", "s=\"\xc3\xa9\xe4\xb8\xad\""},
    // Invalid UTF-8 inside a string is replaced, not fatal.
    {"s = \"a\377b\";", "s=\"a\357\277\275b\""},
    {"t = true; f = false; i = NESTED; r = rgb; j = include; k = x_1; X9 = A_b2;",
     "t=true;f=false;i=NESTED;r=rgb;j=include;k=x_1;X9=A_b2"},
    {"c = rgb(1, -2, 0x10); rgb = 3; d = rgb # colour\n (4,5,6);",
     "c=rgb(1,-2,16);rgb=3;d=rgb(4,5,6)"},
    {"l = (); m = (A); n = (A, 2, \"s\", (), {x = 1;}, rgb(1,2,3), true,);",
     "l=();m=(A);n=(A,2,\"s\",(),{x=1},rgb(1,2,3),true)"},
    {"g { a = 1; b { }; } h = { }; i { j { k = (1, (2, (3))); } }",
     "g{a=1;b{}};h{};i{j{k=(1,(2,(3)))}}"},
    {"s = 1; s = 2; t = 3; s = 4; g { s = 5; } g { s = 6; }", "s=1;s=2;t=3;s=4;g{s=5};g{s=6}"},
    {"# head\na = 1; # tail ; = {\n# only a comment\nb = 2;#end", "a=1;b=2"},
    {"\ta\r\n=\r\n1\r\n;\r\n", "a=1"},
    {"\357\273\277a = 1;", "a=1"},
};

// A good input must also be silent: a right tree with a message printed or an error counted still
// fails. The EXPECT checks don't stop the loop, so one run shows every broken case, each labelled
// with its input.
TEST(ResRead, GoodInputsGiveTheirTree) {
    for (const GoodCase& c : goodCases) {
        Read read(c.input);
        EXPECT_EQ(read.dump(), c.dump) << c.input;
        EXPECT_EQ(read.diagnostics, "") << c.input;
        EXPECT_EQ(read.errors, 0) << c.input;
    }
}

// A named entry sits at its name, a list element at its first token; columns count characters.
const GoodCase positionCases[] = {
    {"tcf {\n    name = \"x\";\n  l = (A,\n 2, (B), rgb(1,2,3));\n}",
     "1:1:tcf{2:5:name=\"x\";3:3:l=(3:8:A,4:2:2,4:5:(4:6:B),4:10:rgb(1,2,3))}"},
    {"s = \"\xc3\xa9\xe4\xb8\xad\"; t = 1;\n\tu = -4;",
     "1:1:s=\"\xc3\xa9\xe4\xb8\xad\";1:11:t=1;2:2:u=-4"},
    {"\357\273\277a = 1;", "1:1:a=1"},
    {"l = ({a = 1;}, -3);", "1:1:l=(1:6:{1:7:a=1},1:16:-3)"},
};

// In the second case the two non-ASCII characters take five bytes but two columns, which puts t at
// column 11; the tab on the next line counts as one column, so u is at 2. A leading byte order
// mark takes no column, so a stays at 1:1.
TEST(ResRead, NodesKnowTheirPlace) {
    for (const GoodCase& c : positionCases) {
        Read read(c.input);
        EXPECT_EQ(read.dump(true), c.dump) << c.input;
        EXPECT_EQ(read.diagnostics, "") << c.input;
    }
    Read read("a = 1;", "dir/conf.tcf");
    // Must be an ASSERT, since the next line dereferences the tree.
    ASSERT_TRUE(read.tree);
    EXPECT_EQ(read.tree->srcFileName(), "dir/conf.tcf");
}

// The diagnostics field is the whole printed text with its final newline, so a second message
// would fail the comparison.
struct BadCase {
    const char* input;
    const char* diagnostics;
};

// Columns point at the start of the offending token, sign included for integers; at the end of
// input they point one past the last character, so the five characters of "a = 1" give column 6.
// An unterminated string is reported where its line or the file ends, not at its opening quote. In
// -0x1 the hex form is not taken after a minus: -0 is a complete integer and x1 at column 7 is the
// unexpected token. Stray, truncated, overlong and surrogate UTF-8 sequences share one message.
const BadCase badCases[] = {
    {"a = 1", "in.tcf:1:6:expected ';' but found end of file\n"},
    {"a = 1 b = 2;", "in.tcf:1:7:expected ';' but found 'b'\n"},
    {"g { a = 1 }", "in.tcf:1:11:expected ';' but found '}'\n"},
    {"a = ;", "in.tcf:1:5:expected a value but found ';'\n"},
    {"a =", "in.tcf:1:4:expected a value but found end of file\n"},
    {"a 1;", "in.tcf:1:3:expected '=' or '{' but found '1'\n"},
    {"a \"s\";", "in.tcf:1:3:expected '=' or '{' but found a string\n"},
    {"= 1;", "in.tcf:1:1:expected a name but found '='\n"},
    {"a = 1; }", "in.tcf:1:8:expected a name but found '}'\n"},
    {"true = 1;", "in.tcf:1:1:expected a name but found 'true'\n"},
    {"_a = 1;", "in.tcf:1:1:expected a name but found '_'\n"},
    {"g { a = 1;", "in.tcf:1:11:expected a name or '}' but found end of file\n"},
    {"g { 1 }", "in.tcf:1:5:expected a name or '}' but found '1'\n"},
    {"l = (1 2);", "in.tcf:1:8:expected ',' or ')' but found '2'\n"},
    {"l = (,);", "in.tcf:1:6:expected a value or ')' but found ','\n"},
    {"l = (1,;", "in.tcf:1:8:expected a value or ')' but found ';'\n"},
    {"l = (1", "in.tcf:1:7:expected ',' or ')' but found end of file\n"},
    {"c = rgb(1,2);", "in.tcf:1:12:expected ',' but found ')'\n"},
    {"c = rgb(1,\"2\",3);", "in.tcf:1:11:expected an integer but found a string\n"},
    {"c = rgb(1,2,3,4);", "in.tcf:1:14:expected ')' but found ','\n"},
    {"c = rgb();", "in.tcf:1:9:expected an integer but found ')'\n"},
    {"s = \"abc\nd\";", "in.tcf:1:9:expected '\"' but found end of line\n"},
    {"s = \"abc", "in.tcf:1:9:expected '\"' but found end of file\n"},
    {"s = \"ab\\\n\";", "in.tcf:1:9:expected '\"' but found end of line\n"},
    {"a = 2147483648;", "in.tcf:1:5:integer 2147483648 is outside the 32-bit range\n"},
    {"a = -2147483649;", "in.tcf:1:5:integer -2147483649 is outside the 32-bit range\n"},
    {"a = 0x80000000;", "in.tcf:1:5:integer 0x80000000 is outside the 32-bit range\n"},
    {"a = 99999999999999999999999;",
     "in.tcf:1:5:integer 99999999999999999999999 is outside the 32-bit range\n"},
    {"a = 0x;", "in.tcf:1:7:expected a hexadecimal digit but found ';'\n"},
    {"a = 0xg;", "in.tcf:1:7:expected a hexadecimal digit but found 'g'\n"},
    {"a = -0x1;", "in.tcf:1:7:expected ';' but found 'x1'\n"},
    {"a = -;", "in.tcf:1:5:expected a value but found '-'\n"},
    {"a = @;", "in.tcf:1:5:expected a value but found '@'\n"},
    {"a = \x01;", "in.tcf:1:5:expected a value but found character U+0001\n"},
    {"a = \xc3\xa9;", "in.tcf:1:5:expected a value but found character U+00E9\n"},
    {"a = \xf0\x9f\x98\x80;", "in.tcf:1:5:expected a value but found character U+1F600\n"},
    {"a = \xff;", "in.tcf:1:5:expected a value but found invalid UTF-8\n"},
    {"a = \xc3", "in.tcf:1:5:expected a value but found invalid UTF-8\n"},
    {"a = \xc0\xaf;", "in.tcf:1:5:expected a value but found invalid UTF-8\n"},
    {"a = \xed\xa0\x80;", "in.tcf:1:5:expected a value but found invalid UTF-8\n"},
    {"include 1;", "in.tcf:1:9:expected a string but found '1'\n"},
    {"include = 1;", "in.tcf:1:9:expected a string but found '='\n"},
    {"include \"x.tcf\"", "in.tcf:1:16:expected ';' but found end of file\n"},
    // Reading stops at the first error: the later ones are not reported.
    {"a = 1;\n  b = ;\nc = ;\n}", "in.tcf:2:7:expected a value but found ';'\n"},
    {"s = \"\xc3\xa9\" x", "in.tcf:1:9:expected ';' but found 'x'\n"},
    // A value whose next token fails to read is released with the rest.
    {"a = x \"abc", "in.tcf:1:11:expected '\"' but found end of file\n"},
    {"a = (1, 2) 0x", "in.tcf:1:14:expected a hexadecimal digit but found end of file\n"},
    {"a = {b = 1;} 99999999999", "in.tcf:1:14:integer 99999999999 is outside the 32-bit range\n"},
    {"a = rgb(1,2,3) \"", "in.tcf:1:17:expected '\"' but found end of file\n"},
    {"a = rgb \"", "in.tcf:1:10:expected '\"' but found end of file\n"},
};

// Entries read before the error are dropped too: "a = 1 b = 2;" gives no tree, not one holding a.
TEST(ResRead, BadInputsAreReportedOnceAndGiveNoTree) {
    for (const BadCase& c : badCases) {
        Read read(c.input);
        EXPECT_FALSE(read.tree) << c.input;
        EXPECT_EQ(read.diagnostics, c.diagnostics) << c.input;
        EXPECT_EQ(read.errors, 1) << c.input;
    }
}

// A null tree alone doesn't mean failure, so callers need the error count to tell an empty file
// from a bad one. A lone byte order mark counts as empty.
TEST(ResRead, NoEntryGivesNullWithoutDiagnostic) {
    for (const char* input : {"", "  \n\t", "# nothing but a comment\n", "\xef\xbb\xbf"}) {
        Read read(input);
        EXPECT_FALSE(read.tree) << input;
        EXPECT_EQ(read.diagnostics, "") << input;
        EXPECT_EQ(read.errors, 0) << input;
    }
}

// Repeats open and close around inner: depth 2 with "(", "1" and ")" gives a = ((1)); and with
// "{b=" and ";}" it gives a = {b={b=1;};};
std::string nested(int depth, const char* open, const char* inner, const char* close) {
    std::string text = "a = ";
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text + ";";
}

TEST(ResRead, NestingIsLimited) {
    // Exactly this many levels must pass and one more must fail. The expected messages spell out
    // 200, so changing maxDepth means changing them as well.
    const int limit = ResourceNode::maxDepth;
    EXPECT_EQ(Read(nested(limit, "(", "1", ")")).errors, 0);
    EXPECT_EQ(Read(nested(limit, "{b=", "1", ";}")).errors, 0);

    Read lists(nested(limit + 1, "(", "1", ")"));
    EXPECT_FALSE(lists.tree);
    // The first bracket stands at column 5, after "a = ", and each level adds one column, so the
    // first bracket beyond the limit, the 201st, is at 5 + 200 = 205.
    EXPECT_EQ(lists.diagnostics,
              "in.tcf:1:" + std::to_string(5 + limit) + ":nesting deeper than 200 levels\n");

    // Far beyond the limit the reader still stops cleanly instead of exhausting the stack.
    Read groups(nested(100000, "{b=", "1", ";}"));
    EXPECT_FALSE(groups.tree);
    EXPECT_EQ(groups.errors, 1);
    // Only the message is searched for here, not its position, unlike the list case above.
    EXPECT_NE(groups.diagnostics.find(":nesting deeper than 200 levels\n"), std::string::npos);
}

// Guards against one level of recursion per sibling, both while reading and when the tree is
// destroyed at the end of the test: 200000 stack frames could overflow the stack where a loop
// would not.
TEST(ResRead, LongChainsAreReadAndReleased) {
    std::string entries;
    std::string list = "l = (";
    for (int i = 0; i < 200000; ++i) {
        entries += "a = 1;";
        list += "1,";
    }
    // The list text ends in a comma before the closing bracket, which the syntax allows.
    Read siblings(entries + list + ");");
    ASSERT_TRUE(siblings.tree);
    int count = 0;
    for (ResourceNode* node = siblings.tree.get(); node; node = node->next())
        ++count;
    // The 200000 integers plus one: the list counts as a single entry however many elements it
    // has.
    EXPECT_EQ(count, 200001);
}

TEST(ResRead, ReadFailsSilentlyOnMissingFilesAndDirectories) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int before = errorCount;
    std::ostringstream out;
    // Silence is what is tested: the same two problems are errors when they come from an include,
    // as ProblemsAreReportedAtTheInclude shows, but a direct read only returns null.
    DiagnosticCapture capture(out);
    EXPECT_EQ(ResourceNode::read(dir.filePath("missing.tcf"), false), nullptr);
    EXPECT_EQ(ResourceNode::read(dir.path(), false), nullptr);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(errorCount, before);
}

// A directory of .tcf files for include tests.
class ResInclude : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works without a directory.
    // The framework builds a new fixture for each test, so files never carry over from one to the
    // next.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Creates missing parent directories, so names like sub/b.tcf work, and returns the full path.
    // The file is closed when the function returns, so its content is on disk before the caller
    // reads it.
    QString write(const QString& name, const QByteArray& text) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT macros return without a value and don't
        // compile in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    std::string path(const QString& name) const { return dir_.filePath(name).toStdString(); }

    // Removes the directory and its files when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(ResInclude, EntriesAreSplicedInPlace) {
    write("sub/b.tcf", "b = 2; include \"c.tcf\";\n");
    write("sub/c.tcf", "\n d = 4;");
    write("e.tcf", "e = 5;");
    write("empty.tcf", "# nothing\n");
    const QString main = write("main.tcf", "a = 1;\ninclude \"sub/b.tcf\";\ng { include \"e.tcf\"; "
                                           "x = 0; include \"empty.tcf\"; }\nc = 3;");
    ResourceTree tree(ResourceNode::read(main, false));
    ASSERT_TRUE(tree);
    EXPECT_EQ(dumpChain(tree.get(), true),
              "1:1:a=1;1:1:b=2;2:2:d=4;3:1:g{1:1:e=5;3:22:x=0};4:1:c=3");
    ResourceNode* b = tree->search("b");
    ResourceNode* d = tree->search("d");
    ASSERT_TRUE(b && d);
    EXPECT_EQ(b->srcFileName().toStdString(), path("sub/b.tcf"));
    EXPECT_EQ(d->srcFileName().toStdString(), path("sub/c.tcf"));
    EXPECT_EQ(tree->srcFileName(), main);
}

// Only files still being read count for a cycle. Here e.tcf is finished each time before it is
// included again, under two spellings, and its entry appears three times.
TEST_F(ResInclude, SameFileTwiceIsNoCycle) {
    write("e.tcf", "e = 5;");
    write("b.tcf", "include \"e.tcf\"; include \"./e.tcf\";");
    Read read("include \"b.tcf\"; include \"e.tcf\";", dir_.filePath("main.tcf"));
    EXPECT_EQ(read.dump(), "e=5;e=5;e=5");
    EXPECT_EQ(read.errors, 0);
}

TEST_F(ResInclude, TopLevelOfOnlyEmptyIncludesIsNoEntry) {
    write("empty.tcf", "");
    Read read("include \"empty.tcf\";", dir_.filePath("main.tcf"));
    EXPECT_FALSE(read.tree);
    EXPECT_EQ(read.errors, 0);
}

// The position is that of the include that fails, in whichever file holds it: main.tcf includes
// a.tcf, that includes b.tcf, and the cycle is reported at 1:1 of b.tcf. A syntax error is
// reported at its own place in the included file instead, as for bad.tcf.
TEST_F(ResInclude, ProblemsAreReportedAtTheInclude) {
    write("a.tcf", "x = 1;\n  include \"b.tcf\";");
    write("b.tcf", "include \"a.tcf\";");
    write("bad.tcf", "y = 1;\ny = ;");
    const struct {
        // Strings rather than char pointers: the expected paths are known only at run time, and
        // one case has a zero byte in it, which needs the explicit lengths 14 and 4 to survive
        // construction.
        std::string input;
        std::string diagnostics;
    } cases[] = {
        {"include \"a.tcf\";", path("b.tcf") + ":1:1:include cycle: file \"" + path("a.tcf") +
                                   "\" is already being read\n"},
        {"include \"main.tcf\";", path("main.tcf") + ":1:1:include cycle: file \"" +
                                      path("main.tcf") + "\" is already being read\n"},
        {"z = 0;\n include \"missing.tcf\";",
         path("main.tcf") + ":2:2:can't read included file \"" + path("missing.tcf") + "\"\n"},
        {"include \".\";", path("main.tcf") + ":1:1:can't read included file \"" +
                               dir_.path().toStdString() + "\"\n"},
        {"include \"bad.tcf\";", path("bad.tcf") + ":2:5:expected a value but found ';'\n"},
        {std::string("include \"a\0b\";", 14), path("main.tcf") +
                                                   ":1:1:can't read included file \"" + path("a") +
                                                   std::string("\0b\"\n", 4)},
    };
    for (const auto& c : cases) {
        Read read(c.input, dir_.filePath("main.tcf"));
        EXPECT_FALSE(read.tree) << c.input;
        EXPECT_EQ(read.diagnostics, c.diagnostics) << c.input;
        EXPECT_EQ(read.errors, 1) << c.input;
    }
    // A file including itself through another path is a cycle too.
    write("sub/self.tcf", "include \"../sub/self.tcf\";");
    // The message names the file by its cleaned path, without the "../sub" by which it was
    // included.
    Read self("include \"sub/self.tcf\";", dir_.filePath("main.tcf"));
    EXPECT_EQ(self.diagnostics, path("sub/self.tcf") + ":1:1:include cycle: file \"" +
                                    path("sub/self.tcf") + "\" is already being read\n");
}

TEST_F(ResInclude, IncludesCountTowardsTheNestingLimit) {
    // Each file opens a group and includes the next: 2 levels per file.
    const int files = ResourceNode::maxDepth / 2 + 1;
    // f0 includes f1 and so on up to f100, which includes f101. With maxDepth 200 that is 101
    // files of two levels each, 202 in all, just past the limit though no single file nests
    // deeply.
    for (int i = 0; i < files; ++i)
        write(QString("f%1.tcf").arg(i), QString("g { include \"f%1.tcf\"; }").arg(i + 1).toUtf8());
    // Ends the chain with a readable file, so a missing include can't be what stops the read.
    write(QString("f%1.tcf").arg(files), "x = 1;");
    Read read("include \"f0.tcf\";", dir_.filePath("main.tcf"));
    EXPECT_FALSE(read.tree);
    EXPECT_EQ(read.errors, 1);
    EXPECT_NE(read.diagnostics.find(":nesting deeper than 200 levels\n"), std::string::npos)
        << read.diagnostics;
}

TEST(ResSearch, FindsTheFirstMatchAtOrAfterTheNode) {
    Read read("s = 1; t = 2; s = 3; u = 4; s = 5; g { a { b = 7; } b = 8; } v = 9;");
    ASSERT_TRUE(read.tree);
    ResourceNode* root = read.tree.get();

    // Restarting after each match visits every entry of the name in file order.
    std::string visited;
    // Must restart at the next sibling: search also looks at the node it is called on, so calling
    // it on s itself would return s forever. The null check covers a match that is the last entry.
    for (ResourceNode* s = root->search("s"); s; s = s->next() ? s->next()->search("s") : nullptr)
        visited += std::to_string(s->toInt()->value());
    EXPECT_EQ(visited, "135");

    ResourceNode* second = root->search("s")->next()->search("s");
    EXPECT_EQ(second->search("s"), second);
    // t lies before this node, and search never goes back.
    EXPECT_EQ(second->search("t"), nullptr);
    EXPECT_EQ(second->search("u")->toInt()->value(), 4);
    EXPECT_EQ(root->search("missing"), nullptr);

    // A path descends one group per part; the dot is the default separator and another can be
    // passed, as below.
    EXPECT_EQ(root->search("g.a.b")->toInt()->value(), 7);
    EXPECT_EQ(root->search("g.b")->toInt()->value(), 8);
    EXPECT_EQ(root->search("g/a/b", '/')->toInt()->value(), 7);
    // A path fails with null wherever it breaks: a name missing inside the group, an entry that is
    // not a group (v), or a first part that doesn't exist (x).
    EXPECT_EQ(root->search("g.x"), nullptr);
    EXPECT_EQ(root->search("v.a"), nullptr);
    EXPECT_EQ(root->search("x.a"), nullptr);
}

TEST(ResNodes, CastsTypesAndListsAgree) {
    Read read("g { } l = (A, B); i = 1; b = true; c = rgb(1,2,3); s = \"x\"; d = X; "
              "m = (A, \"B\"); e = ();");
    ASSERT_TRUE(read.tree);
    ResourceNode* root = read.tree.get();
    const struct {
        const char* name;
        ResourceNode::Type type;
    } kinds[] = {{"g", ResourceNode::Type::Group},     {"l", ResourceNode::Type::List},
                 {"i", ResourceNode::Type::Int},       {"b", ResourceNode::Type::Boolean},
                 {"c", ResourceNode::Type::RGB},       {"s", ResourceNode::Type::String},
                 {"d", ResourceNode::Type::Identifier}};
    for (const auto& kind : kinds) {
        ResourceNode* node = root->search(kind.name);
        ASSERT_TRUE(node) << kind.name;
        EXPECT_EQ(node->type(), kind.type) << kind.name;
        // This array and the expected one below run in parallel, index by index. A new type needs
        // an entry in both, in the same place, and a higher loop bound. Each node must pass
        // exactly the cast of its own type and get null from the other six.
        const bool casts[] = {node->toGroup() != nullptr,     node->toList() != nullptr,
                              node->toInt() != nullptr,       node->toBoolean() != nullptr,
                              node->toRGB() != nullptr,       node->toString() != nullptr,
                              node->toIdentifier() != nullptr};
        const ResourceNode::Type expected[] = {
            ResourceNode::Type::Group,     ResourceNode::Type::List, ResourceNode::Type::Int,
            ResourceNode::Type::Boolean,   ResourceNode::Type::RGB,  ResourceNode::Type::String,
            ResourceNode::Type::Identifier};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(casts[i], expected[i] == kind.type) << kind.name << " cast " << i;
    }
    // Pins the numeric values, so inserting or reordering enumerators shows up here.
    EXPECT_EQ(static_cast<int>(ResourceNode::Type::Group), 1);
    EXPECT_EQ(static_cast<int>(ResourceNode::Type::String), 6);
    EXPECT_EQ(static_cast<int>(ResourceNode::Type::Identifier), 8);
    EXPECT_EQ(root->search("g")->toGroup()->value(), nullptr);
    EXPECT_EQ(root->search("c")->toRGB()->value(), RGBValue(1, 2, 3));
    // An empty string is a text all the same: it differs from no text.
    Read emptyText("s = \"\";");
    ASSERT_TRUE(emptyText.tree);
    // QString tells null from empty; a test with isEmpty would not notice a lost value.
    EXPECT_FALSE(emptyText.tree->toString()->value().isNull());

    ResourceList* identifiers = root->search("l")->toList();
    ResourceList* mixed = root->search("m")->toList();
    ResourceList* empty = root->search("e")->toList();
    EXPECT_TRUE(identifiers->isListOf(ResourceNode::Type::Identifier));
    EXPECT_FALSE(identifiers->isListOf(ResourceNode::Type::String));
    EXPECT_FALSE(mixed->isListOf(ResourceNode::Type::Identifier));
    // With no element to contradict it, an empty list is a list of any type, so callers that need
    // an element must check value() for null as well.
    EXPECT_TRUE(empty->isListOf(ResourceNode::Type::Identifier));
    EXPECT_EQ(empty->value(), nullptr);
    // e is the last entry in the text, so its chain ends here.
    EXPECT_EQ(root->search("e")->next(), nullptr);
}

} // namespace
