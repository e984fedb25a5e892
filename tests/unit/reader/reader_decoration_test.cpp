// Notes, glyphs, actions and synchronisations.
//
// Each case feeds lines after the definition blocks of the shared fixture (in block 1 1 static
// instance 10 and the static texts 7 "seven" and 8 "eight") were read and block 1 1 selected,
// and compares the whole trace dump and every diagnostic. A pending note or glyph shows only
// once a statement takes it; "CI 0" takes it unattached. Glyph 3 is unknown.
#include "trace_fixture.h"

#include "textobjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tracefixture::afterBlocks;
using tracefixture::Case;
using tracefixture::check;

// Synchronisations over all lifelines include the world actor.
const char* const noWorldActor = "display_world_actor = false;";

// Expected actions show text= for a literal, dbText= for a static text number and on=null for
// instance 0. A missing instance is silent, an unknown one is an error. After an empty string AC
// takes its text from the number that follows: in "AC "" 8" the 8 is used up as the text and no
// instance is left, while "AC "" 8 0" gives dbText=8. BA keeps the empty string as its text
// instead. "AC ff 0" reports twice, first for the number, then for the statement.
const Case actionCases[] = {
    {"an action on no lifeline", "AC \"step\" 0\n", "action text=\"step\" on=null\n", ""},
    {"without instance number no action and no message", "AC \"step\"\n", "", ""},
    {"an empty string is no text for AC: the number after it is a static text",
     "AC \"\" 8\nAC \"\" 8 0\n", "action dbText=8 on=null\n", ""},
    {"a static text, any blanks before the instance", "AC 7    0\n", "action dbText=7 on=null\n",
     ""},
    {"the pending style and link are taken", "ST 1\nLK \"l\"\nAC \"a\" 0\nAC \"b\" 0\n",
     "action text=\"a\" style=1 link=\"l\" on=null\naction text=\"b\" on=null\n", ""},
    {"errors", "AC\nAC \"\"\nAC 9 0\nAC \"a\" 7\nAC x 0\nAC ff 0\nAC \"a 0\n", "",
     "test:1:neither string nor number for action.\n"
     "test:2:neither string nor number for action.\n"
     "test:3:can't retrieve text id for action in definition block.\n"
     "test:4:can't find instance for action.\n"
     "test:5:neither string nor number for action.\n"
     "test:6:hexadecimal number must be terminated by 'h'\n"
     "test:6:neither string nor number for action.\n"
     "test:7:neither string nor number for action.\n"},
    {"errors leave the style and link pending", "ST 1\nLK \"l\"\nAC 9 0\nAC \"a\" 7\nAC \"b\" 0\n",
     "action text=\"b\" style=1 link=\"l\" on=null\n",
     "test:3:can't retrieve text id for action in definition block.\n"
     "test:4:can't find instance for action.\n"},
    {"an action block ignores every other line; the action takes what was pending before it",
     "ST 1\nLK \"l\"\nBA \"A\" 0\nST 9\nLK \"m\"\nZZ\nED\nNT\nAC \"x\" 0\nEA\n",
     "action text=\"A\" style=1 link=\"l\" on=null\n", ""},
    {"BA takes an empty string as its text; a static text replaces the literal",
     "BA \"\" 0\nEA\nBA 7 0\nEA\n", "action text=\"\" on=null\naction dbText=7 on=null\n", ""},
    {"BA without instance number opens no block", "BA \"A\"\nAC \"a\" 0\nEA\n",
     "action text=\"a\" on=null\n", "test:3:unknown opcode or unexpected opcode\n"},
    {"BA without instance number inside a block nests no deeper but has replaced the text",
     "BA \"A\" 0\nBA \"B\"\nEA\nAC \"a\" 0\n",
     "action text=\"B\" on=null\naction text=\"a\" on=null\n", ""},
    {"BA errors open no block", "BA\nBA 9 0\nBA \"a\" 7\nEA\n", "",
     "test:1:neither string nor number for action.\n"
     "test:2:can't retrive text id for action in definition block.\n"
     "test:3:can't find instance for action.\n"
     "test:4:unknown opcode or unexpected opcode\n"},
};

TEST(ReaderDecorations, Actions) {
    for (const Case& c : actionCases)
        check(c);
}

// An open action block is state of the reader, not of the file being read, and its nesting is
// counted. Two BA need two EA, so after the first feed one level is still open and AC "a" is
// ignored.
TEST(ReaderDecorations, ActionBlockNeverClosedSwallowsLaterFiles) {
    auto fixture = afterBlocks();
    fixture->feed("BA \"A\" 0\nBA \"B\" 0\nEA\nAC \"a\" 0\n");
    EXPECT_EQ(fixture->trace(), "");
    fixture->loader().setFileName("next");
    fixture->feed("ZZ\nDB \"main\"\nSY \"s\" 0\nEA\nAC \"b\" 0\nEA\n");
    EXPECT_EQ(fixture->trace(), "action text=\"B\" on=null\naction text=\"b\" on=null\n");
    EXPECT_EQ(fixture->diagnostics(), "next:6:unknown opcode or unexpected opcode\n");
}

// With no lifeline and no world actor SA has nothing to join and says so, but only once its text
// is accepted: "SA 9" complains about the text. SY turns 0 and an unknown number such as 7 into
// null entries, where AC refuses the 7. With no number at all SY is silent yet uses up the style
// and link, whereas a text error leaves them for the AC that follows.
const Case synchronisationCases[] = {
    {"SA without lifelines and its errors", "SA \"s\"\nSA 7\nSA \"\"\nSA 9\n", "",
     "test:1:SA whitout instance: no synchronisation created.\n"
     "test:2:SA whitout instance: no synchronisation created.\n"
     "test:3:neither string nor number for synchronisation.\n"
     "test:4:can't retrieve text id for synchronisation in definition block.\n"},
    {"SY numbers without lifeline are null entries; BA and SY take any string",
     "SY \"s\" 0 0\nSY \"\" 7\nSY 7 0\n",
     "sync text=\"s\" [null null]\nsync text=\"\" [null]\nsync dbText=7 [null]\n", ""},
    {"SY takes the pending style and link", "ST 1\nLK \"l\"\nSY \"s\" 0\n",
     "sync text=\"s\" style=1 link=\"l\" [null]\n", ""},
    {"SY without instances makes nothing but clears the style and link",
     "ST 1\nLK \"l\"\nSY \"s\"\nAC \"a\" 0\n", "action text=\"a\" on=null\n", ""},
    {"SY errors leave the style and link pending", "ST 1\nLK \"l\"\nSY\nSY 9 0\nAC \"a\" 0\n",
     "action text=\"a\" style=1 link=\"l\" on=null\n",
     "test:3:neither string nor number for synchronisation.\n"
     "test:4:can't retrieve text id for synchronisation in definition block.\n"},
};

TEST(ReaderDecorations, Synchronisations) {
    for (const Case& c : synchronisationCases)
        check(c);
    // The table's first case reports an error for this statement. With the option the world actor
    // is an entry, shown as null, and that alone is enough for a synchronisation.
    check({"SA with only the world actor", "SA \"s\"\n", "sync text=\"s\" [null]\n", ""},
          noWorldActor);
}

TEST(ReaderDecorations, StatementsThatNeedASelectedBlock) {
    // Without a selected block there is no world actor entry either.
    check({"no block",
           "AC 7 0\nBA 7 0\nSA 7\nSY 7 0\nNO 7\nNO 7 \"x\"\nGL 2\nAC \"a\" 0\nSY \"s\" 0\n"
           "SA \"s\"\n",
           "action text=\"a\" on=null\nsync text=\"s\" [null]\n",
           "test:1:can't retrieve text, no definition block set.\n"
           "test:2:can't retrieve text, no definition block set.\n"
           "test:3:can't retrieve text, no definition block set.\n"
           "test:4:can't retrieve text, no definition block set.\n"
           "test:5:can't retrieve text, no definition block set.\n"
           "test:6:can't retrieve text, no definition block set.\n"
           "test:7:no definition block set.\n"
           "test:10:SA whitout instance: no synchronisation created.\n",
           false},
          noWorldActor);
}

// What can be seen of pending decorations without a statement that takes them: the warnings
// of replaced ones, and the pending style and link they take or clear.
const Case pendingCases[] = {
    {"a new decoration replaces the pending one", "NO \"a\"\nNO \"b\"\nGL 2\nGL 2\nNO \"c\"\n", "",
     "test:2:pending note while reading new one (ignore previous).\n"
     "test:3:pending note while reading glyph (ignore note).\n"
     "test:4:pending glyph while reading new one (ignore previous).\n"
     "test:5:pending glyph while reading note (ignore glyph).\n"},
    {"a failing statement has dropped the pending decoration and makes none",
     "NO \"a\"\nNO 9\nNO \"b\"\nGL 3\nNO \"c\"\nNO \"nocodec\" \"text\"\nNO \"d\"\n", "",
     "test:2:pending note while reading new one (ignore previous).\n"
     "test:2:can't retrieve static text.\n"
     "test:4:pending note while reading glyph (ignore note).\n"
     "test:4:can't retrieve glyph model\n"
     "test:6:pending note while reading new one (ignore previous).\n"
     "test:6:Unknown text codec 'nocodec'\n"},
    {"NO without string or number does nothing", "NO\nNO x\nNO \"a\nNO \"b\"\n", "", ""},
    {"glyph errors; a bad text number is only a lexical error", "GL\nGL x\nGL 3\nGL 2 9\nGL 2 ff\n",
     "",
     "test:1:glyph id must be a number.\n"
     "test:2:glyph id must be a number.\n"
     "test:3:can't retrieve glyph model\n"
     "test:4:can't retrieve static text.\n"
     "test:5:hexadecimal number must be terminated by 'h'\n"},
    {"a note takes the pending style and link, a glyph takes the link and clears the style",
     "ST 1\nLK \"l\"\nNO \"n\"\nAC \"a\" 0\nST 1\nLK \"l\"\nGL 2\nAC \"b\" 0\n",
     "action text=\"a\" on=null\naction text=\"b\" on=null\n",
     "test:7:pending note while reading glyph (ignore note).\n"},
    {"failing notes and glyphs leave the style and link pending",
     "ST 1\nLK \"l\"\nNO 9\nGL 3\nNO \"x\" \"y\"\nAC \"a\" 0\n",
     "action text=\"a\" style=1 link=\"l\" on=null\n",
     "test:3:can't retrieve static text.\n"
     "test:4:can't retrieve glyph model\n"
     "test:5:Unknown text codec 'x'\n"},
};

TEST(ReaderDecorations, PendingDecorations) {
    for (const Case& c : pendingCases)
        check(c);
}

// Notes and glyphs as "CI 0" takes them.
const Case takenCases[] = {
    {"one string", "NO \"plain\"\nCI 0\n", "note text=\"plain\" on=null\n", ""},
    {"Latin-1", "NO \"ISO-8859-1\" \"caf\xe9\"\nCI 0\n", "note text=\"café\" on=null\n", ""},
    {"KOI8-R after any blanks", "NO \"KOI8-R\"   \"\xd0\xd2\xc9\xd7\xc5\xd4\"\nCI 0\n",
     "note text=\"привет\" on=null\n", ""},
    // The last character's second byte is a backslash.
    {"Shift_JIS", "NO \"Shift_JIS\" \"\x93\xfa\x96\x7b\x95\x5c\"\nCI 0\n",
     "note text=\"日本表\" on=null\n", ""},
    {"the codec decodes only its own statement",
     "NO \"ISO-8859-1\" \"\xe9\"\nCI 0\nNO \"é\"\nCI 0\n",
     "note text=\"é\" on=null\nnote text=\"é\" on=null\n", ""},
    {"an empty second string leaves the first as the text, whatever the codec",
     "NO \"ISO-8859-1\" \"\"\nCI 0\nNO \"nocodec\" \"\"\nCI 0\n",
     "note text=\"ISO-8859-1\" on=null\nnote text=\"nocodec\" on=null\n", ""},
    {"an unknown codec makes no note", "NO \"nocodec\" \"text\"\nCI 0\n", "",
     "test:1:Unknown text codec 'nocodec'\n"},
    {"static texts, with a literal after exactly one blank",
     "NO 7\nCI 0\nNO 8 \"more\"\nCI 0\nNO 8  \"more\"\nCI 0\n",
     "note dbText=7 on=null\nnote text=\"more\" dbText=8 on=null\nnote dbText=8 on=null\n", ""},
    {"a note keeps the style and link pending when it was read", "ST 1\nLK \"l\"\nNO \"n\"\nCI 0\n",
     "note text=\"n\" style=1 link=\"l\" on=null\n", ""},
    {"glyphs: static text then literal, each after one blank; the link but not the style",
     "ST 1\nLK \"l\"\nGL 2 7 \"x\"\nCI 0\nGL 2 \"y\"\nCI 0\nGL 2 8\nCI 0\nGL 2  8\nCI 0\n"
     "AC \"a\" 0\n",
     "glyph text=\"x\" link=\"l\" model=2 dbText=7 on=null\nglyph text=\"y\" model=2 on=null\n"
     "glyph model=2 dbText=8 on=null\nglyph model=2 on=null\naction text=\"a\" on=null\n",
     ""},
    {"only the last decoration stays pending",
     "NO \"a\"\nNO \"b\"\nCI 0\nNO \"c\"\nGL 2\nCI 0\nGL 2 7\nNO \"d\"\nCI 0\n",
     "note text=\"b\" on=null\nglyph model=2 on=null\nnote text=\"d\" on=null\n",
     "test:2:pending note while reading new one (ignore previous).\n"
     "test:5:pending note while reading glyph (ignore note).\n"
     "test:8:pending glyph while reading note (ignore glyph).\n"},
};

TEST(ReaderDecorations, TakenNotesAndGlyphs) {
    for (const Case& c : takenCases)
        check(c);
}

// The dump shows the two texts apart; fullText() joins them with a blank. An empty literal still
// counts as one: "GL 2 7 """ gives "seven " with the blank at its end, while "NO 8" without a
// literal gives "eight" alone.
TEST(ReaderDecorations, FullTextJoinsStaticAndLiteralText) {
    auto fixture = afterBlocks();
    fixture->feed("NO 8 \"more\"\nCI 0\nNO 8\nCI 0\nGL 2 7 \"\"\nCI 0\n");
    const auto& objects = fixture->loader().objects();
    // CI 0 makes no object itself, so six lines give three. Size and kinds are asserted because
    // the lines below index the list and dereference the conversions.
    ASSERT_EQ(objects.size(), 3u);
    ASSERT_TRUE(objects[0]->toNote() && objects[1]->toNote() && objects[2]->toGlyph());
    EXPECT_EQ(objects[0]->toNote()->fullText().toStdString(), "eight more");
    EXPECT_EQ(objects[1]->toNote()->fullText().toStdString(), "eight");
    EXPECT_EQ(objects[2]->toGlyph()->fullText().toStdString(), "seven ");
}

// With a step of 5 the clock moves on after each stamp: note 0, action 5, glyph 10,
// synchronisation 15, action 20. The dump leaves out a time of 0, hence no t= on the note. Objects
// are listed in the order they enter the trace, so the glyph with t=10 comes after the
// synchronisation with t=15.
TEST(ReaderDecorations, Stamps) {
    // A decoration keeps the time at which it was read; an action block is stamped at its end.
    check({"stamps",
           "TS 5\nNO \"a\"\nAC \"x\" 0\nCI 0\nGL 2\nSY \"s\" 0\nCI 0\nBA \"b\" 0\nAC \"y\" 0\n"
           "EA\nSA 7\n",
           "action text=\"x\" t=5 on=null\nnote text=\"a\" on=null\nsync text=\"s\" t=15 [null]\n"
           "glyph t=10 model=2 on=null\naction text=\"b\" t=20 on=null\n",
           "test:11:SA whitout instance: no synchronisation created.\n"});
}

// Cases on the lifelines 4 and 5 (static instance 10); the options of the configuration are
// given per case.
struct LifelineCase {
    const char* name;
    const char* options;
    const char* lines;
    const char* trace;
    const char* diagnostics;
};

// A macro, since it is joined to the literals beside it at compile time. Its lines make objects #0
// and #1, so a DI right after them is object #2, as in deleted=#2.
#define LIFELINES "NI 10 4 \"a\"\nNI 10 5 \"b\"\n"
// Has no newline at its end, so that a case can add " deleted=#2" to the line. occ counts the
// lifelines of static instance 10 from 0: a third one that reuses the number 4 gets occ=2.
#define INSTANCE_4 "instance text=\"a\" i4 db=10 occ=0 named"
#define INSTANCE_5 "instance text=\"b\" i5 db=10 occ=1 named"

// What SY does with a number depends on what it finds. A live lifeline is entered once and a
// repeat is reported, a deleted one is refused with a message, and 0 or the unknown 9 gives a null
// entry, which may repeat: "5 0 4 0 9" becomes [i5 null i4 null null]. Two blanks end the list, so
// "4  5" enters i4 alone. If no entry is left there is no synchronisation, but the style is used
// up all the same.
const LifelineCase lifelineCases[] = {
    {"actions on lifelines", "", LIFELINES "AC \"step\" 4\nAC \"\" 8 5\nBA \"\" 4\nEA\n",
     INSTANCE_4 "\n" INSTANCE_5 "\n"
                "action text=\"step\" on=i4\naction dbText=8 on=i5\naction text=\"\" on=i4\n",
     ""},
    {"a nested BA replaces the text and lifeline; one action at the outer EA", "",
     LIFELINES "BA \"A\" 4\nME 1 4\nAC \"x\" 5\nBA \"B\" 5\nZZ\nEA\nSA \"s\"\nEA\n",
     INSTANCE_4 "\n" INSTANCE_5 "\naction text=\"B\" on=i5\n", ""},
    {"SA takes every live lifeline in creation order", "", LIFELINES "SA \"s\"\n",
     INSTANCE_4 "\n" INSTANCE_5 "\nsync text=\"s\" [i4 i5]\n", ""},
    {"SA with the world actor first", noWorldActor, LIFELINES "SA 7\n",
     INSTANCE_4 "\n" INSTANCE_5 "\nsync dbText=7 [null i4 i5]\n", ""},
    {"SA when every lifeline was deleted", "", LIFELINES "DI 4\nDI 5\nSA \"s\"\n",
     INSTANCE_4 " deleted=#2\n" INSTANCE_5 " deleted=#3\ndelete i4\ndelete i5\n",
     "test:5:SA whitout instance: no synchronisation created.\n"},
    {"SA when every lifeline was deleted, with the world actor", noWorldActor,
     LIFELINES "DI 4\nDI 5\nSA \"s\"\n",
     INSTANCE_4 " deleted=#2\n" INSTANCE_5 " deleted=#3\ndelete i4\ndelete i5\n"
                "sync text=\"s\" [null]\n",
     ""},
    {"SY names a lifeline once", "", LIFELINES "SY \"s\" 4 4\n",
     INSTANCE_4 "\n" INSTANCE_5 "\nsync text=\"s\" [i4]\n",
     "test:3:instance 4 already included into synchronisation.\n"},
    {"SY keeps the order given, with repeated null entries", "", LIFELINES "SY \"s\" 5 0 4 0 9\n",
     INSTANCE_4 "\n" INSTANCE_5 "\nsync text=\"s\" [i5 null i4 null null]\n", ""},
    {"SY refuses a deleted lifeline", "", LIFELINES "DI 4\nSY \"s\" 4 5\n",
     INSTANCE_4 " deleted=#2\n" INSTANCE_5 "\ndelete i4\nsync text=\"s\" [i5]\n",
     "test:4:instance 4 is destroyed at synchronisation time.\n"},
    {"SY takes the new lifeline of a reused number", "",
     LIFELINES "DI 4\nNI 10 4 \"c\"\nSY \"s\" 4\n",
     INSTANCE_4 " deleted=#2\n" INSTANCE_5 "\ndelete i4\n"
                "instance text=\"c\" i4 db=10 occ=2 named\nsync text=\"s\" [i4]\n",
     ""},
    {"SY reads instances one blank apart", "", LIFELINES "SY \"s\" 4  5\n",
     INSTANCE_4 "\n" INSTANCE_5 "\nsync text=\"s\" [i4]\n", ""},
    {"SY whose every instance is refused makes nothing and clears the style", "",
     LIFELINES "DI 4\nST 1\nSY \"s\" 4\nAC \"a\" 0\n",
     INSTANCE_4 " deleted=#2\n" INSTANCE_5 "\ndelete i4\naction text=\"a\" on=null\n",
     "test:5:instance 4 is destroyed at synchronisation time.\n"},
};

#undef LIFELINES

TEST(ReaderDecorations, Lifelines) {
    for (const LifelineCase& c : lifelineCases)
        check({c.name, c.lines, c.trace, c.diagnostics}, c.options);
}

// A lifeline is alive while the clock is before its deletion time. DI 4 is stamped 100: at 50 the
// first SA still includes i4, at 100 the second does not, so equal times mean deleted. Asking only
// whether a deletion exists would drop i4 from the first one too.
TEST(ReaderDecorations, SynchronisationComparesDeletionTimeWithTheClock) {
    // The clock may be set back before a deletion: the lifeline then counts as alive.
    check({"deletion after the clock",
           "NI 10 4 \"a\"\nNI 10 5 \"b\"\nTM 100\nDI 4\nTM 50\nSA \"s\"\nTM 100\nSA \"t\"\n",
           INSTANCE_4 " deleted=#2\n" INSTANCE_5 "\ndelete t=100 i4\n"
                      "sync text=\"s\" t=50 [i4 i5]\nsync text=\"t\" t=100 [i5]\n",
           ""});
}

#undef INSTANCE_4
#undef INSTANCE_5

} // namespace
