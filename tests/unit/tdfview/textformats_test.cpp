// The PlantUML and Mermaid texts: declarations, statements and balanced blocks.
//
// PlantUML's own syntax check runs in a separate test (plantuml_syntax.sh); these cases check
// what a syntax check cannot: that each trace element becomes the statement it should.
#include "view_fixture.h"

#include "mermaidwriter.h"
#include "plantumlwriter.h"

#include <map>

namespace {

using viewtest::Trace;

QStringList linesOf(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every expected line appears, in that order.
::testing::AssertionResult inOrder(const QString& text, const QStringList& expected) {
    const QStringList lines = linesOf(text);
    int at = 0;
    for (const QString& line : expected) {
        while (at < lines.size() && lines[at] != line)
            ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure()
                   << "missing (in order): " << line.toStdString() << "\ntext:\n"
                   << text.toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

// Blocks and activations never close more than they opened, and blocks all close; with
// allClosed, activations too.
void expectBalanced(const QString& text, const char* open, const char* activate,
                    const char* deactivate, bool allClosed = false) {
    int depth = 0;
    std::map<QString, int> active;
    for (const QString& line : linesOf(text)) {
        if (line.startsWith(QLatin1String(open)))
            ++depth;
        else if (line == QLatin1String("end"))
            EXPECT_GE(--depth, 0) << text.toStdString();
        else if (line.startsWith(QLatin1String(activate)))
            ++active[line.section(QLatin1Char(' '), 1, 1)];
        else if (line.startsWith(QLatin1String(deactivate)))
            EXPECT_GE(--active[line.section(QLatin1Char(' '), 1, 1)], 0) << text.toStdString();
    }
    EXPECT_EQ(depth, 0) << text.toStdString();
    if (allClosed)
        for (const auto& [participant, count] : active)
            EXPECT_EQ(count, 0) << participant.toStdString() << "\n" << text.toStdString();
}

const char* const everything = "TI 1 1 0 \"main\"\nNI 1 1\nNI 2 2\nCI 1\nLS 2\nNO \"a note\"\n"
                               "ST 2\nME 10 2\nMR\nLE\nME 11 2\nAC \"act\" 2\nMR\nDI 2 11\n"
                               "ME 10 7\nSA \"all\"\n";

TEST(PlantUml, StatementsOfATrace) {
    Trace trace(everything);
    const QString text = writePlantUml(trace.diagram());
    EXPECT_TRUE(inOrder(
        text, {"@startuml", "participant \"World\" as P0", "participant \"obj0:a\" as P1",
               "participant \"obj0:b&#60;&#38;&#62;\" as P2", "loop Loop1:2",
               "P1 -[#0000ff,dashed]>> P2 : call", "note right : a note", "activate P2 #cfe2ff",
               "P2 -[dotted]-\\ P1", "deactivate P2", "end", "P1 -> P2 : other",
               "rnote over P2 : act", "P2 -[dotted]-\\ P1", "destroy P2", "create P3",
               "P1 -> P3 : call", "hnote over P0, P3 : all", "@enduml"}));
    expectBalanced(text, "loop ", "activate ", "deactivate ");
}

TEST(Mermaid, StatementsOfATrace) {
    Trace trace(everything);
    const QString text = writeMermaid(trace.diagram());
    EXPECT_TRUE(inOrder(
        text, {"sequenceDiagram", "participant P0 as World", "participant P1 as obj0:a",
               "participant P2 as obj0:b#lt;#amp;#gt;", "participant P3 as obj0:?", "loop Loop1:2",
               "P1->>P2: call", "activate P2", "Note right of P2: a note", "P2-->>P1: call",
               "deactivate P2", "end", "P1->>P2: other", "Note over P2: act",
               // The destructor's return carries the deletion.
               "destroy P2", "P2-->>P1: other", "P1->>P3: call", "Note over P0,P3: all"}));
    expectBalanced(text, "loop ", "activate ", "deactivate ", true);
}

TEST(Mermaid, CallsOpenAtTheEndOfTheWindowCloseThere) {
    // Mermaid draws a bar only once it is closed: the deletion of b ends the call b was in,
    // and the calls still open end after the last arrow.
    Trace trace("NI 1 1\nNI 2 2\nNI 1 3\nCI 1\nME 10 3\nME 11 2\nDI 2\nCI 1\nME 10 7\n"
                "ME 11 1\n");
    const QString text = writeMermaid(trace.diagram());
    EXPECT_TRUE(inOrder(text, {"P0->>P2: call", "activate P2", "P2->>P1: other", "activate P1",
                               "destroy P1", "deactivate P1", "P0->>P3: call", "activate P3",
                               "P3->>P0: other", "activate P0", "deactivate P0", "deactivate P2",
                               "deactivate P3"}));
    expectBalanced(text, "loop ", "activate ", "deactivate ", true);
}

TEST(Mermaid, ADeletionWithoutDestructorReturnGetsItsOwnArrow) {
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nME 10 2\nDI 2\n");
    EXPECT_TRUE(inOrder(writeMermaid(trace.diagram()),
                        {"P0->>P1: call", "activate P1", "destroy P1", "P1-xP1: \xE2\x9C\x95"}));
}

TEST(PlantUml, ACreatedLifelineIsMarkedOnlyWhenTheNextArrowReachesIt) {
    // A second a is created after the first message and sends first (no create); a third,
    // created after the second is deleted, receives a call first (create).
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nME 10 2\nMR\nNI 1 3\nME 11 1\nMR\nDI 3\nCI 1\n"
                "NI 1 4\nCI 1\nME 10 4\n");
    const QString text = writePlantUml(trace.diagram());
    EXPECT_TRUE(inOrder(text, {"P2 -> P0 : other", "destroy P2", "create P3", "P0 -> P3 : call"}));
    EXPECT_FALSE(text.contains(QLatin1String("create P2"))) << text.toStdString();
}

TEST(PlantUml, ADeletionBeforeAnyArrowEndsAnActivation) {
    // PlantUML ends a lifeline before the first arrow only when it is active.
    Trace trace("NI 1 1\nNI 2 2\nDI 2\nCI 1\nME 10 1\n");
    EXPECT_TRUE(
        inOrder(writePlantUml(trace.diagram()), {"activate P1", "destroy P1", "P0 -> P0 : call"}));
}

TEST(TextFormats, ALoopCountIsShownOnce) {
    // The count follows the loop's name unless the configuration's naming puts it in.
    const struct {
        const char* naming;
        const char* loop;
    } cases[] = {
        {"", "loop Loop1:3"},
        {"loop_naming = (\"Loop %1 (x%2)\", LOOP_ID, LOOP_REPEAT);", "loop Loop 1 (x3)"},
        {"loop_naming = (\"L%1\", LOOP_ID);", "loop L1 [x3]"},
        {"loop_naming = (\"%1 times\", LOOP_REPEAT);", "loop 3 times"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.naming);
        const std::string config = std::string("tcf { name = \"view\"; ") + c.naming +
                                   " id_length = 1; style { name = \"plain\"; id = 1; }"
                                   " instance_type { id = Task; } }";
        tracefixture::ReaderFixture fixture(config.c_str());
        fixture.feed(viewtest::block());
        fixture.feed("NI 1 1\nNI 2 2\nCI 1\nLS 3\nME 10 2\nMR\nLE\n");
        ASSERT_EQ(fixture.diagnostics(), "");
        const ChunkedList<TDFObject*>& objects = fixture.loader().objects();
        const Diagram diagram = buildDiagram(fixture.configs().front().get(), objects,
                                             chooseWindow(objects.size(), 0, false, 0));
        EXPECT_TRUE(inOrder(writePlantUml(diagram), {QString::fromLatin1(c.loop)}));
    }
}

TEST(TextFormats, BorderMessages) {
    // A message to no lifeline, sent from no lifeline after the current one was deleted.
    Trace trace("NI 1 1\nCI 1\nME 10 0\nCI 0\nME 11 1\n");
    EXPECT_TRUE(inOrder(writePlantUml(trace.diagram()), {"P0 ->] : call", "[-> P0 : other"}));
    EXPECT_TRUE(inOrder(writeMermaid(trace.diagram()),
                        {"participant P0 as obj0:a", "participant PX as \xE2\x80\xA6",
                         "P0->>PX: call", "PX->>P0: other"}));
}

} // namespace

// A trace folded with its clock kept: the loop's label gives its durations, the messages
// outside loops their times; inside the loop, where an event stands for every iteration, none.
TEST(TextFormats, TimesOfATraceWithTime) {
    Trace trace("NI 1 1\nNI 2 2\nCI 1\nTM 100\nLS 3\n"
                "OT time start=100 total=30 n=3 sum=15 min=1 mean=5.000 max=10 sd=3.742 "
                "slowest=3 squares=117\n"
                "ME 10 2\nMR\nTM 130\nLE\nTM 2000000\nME 11 2\nMR\n");
    Diagram diagram =
        buildDiagram(trace.config(), trace.objects(),
                     chooseWindow(trace.objects().size(), 0, false, 0), QStringLiteral("us"));
    EXPECT_TRUE(inOrder(writePlantUml(diagram),
                        {"loop Loop1:3, total 30 us, slowest #3: 10 us", "P0 -> P1 : call", "end",
                         "P0 -> P1 : other @2000000 us"}));
    // Without time, nothing is added: every object of this trace has the same time.
    Trace untimed("NI 1 1\nNI 2 2\nCI 1\nLS 3\nME 10 2\nMR\nLE\nME 11 2\nMR\n");
    EXPECT_TRUE(inOrder(writePlantUml(untimed.diagram()),
                        {"loop Loop1:3", "P0 -> P1 : call", "end", "P0 -> P1 : other"}));
}
