// Lifelines, messages, calls, returns and deletions.
//
// Each case feeds lines after the definition blocks of the shared fixture (block 1 1: static
// instances 12 "srv" and 13 "cli" of type Task, 14 "pool" of type Pool, models 3, 4 and 5;
// block 1 2: model 3) were read and block 1 1 was selected as SF 1, then compares the whole
// trace dump and every diagnostic. Diagnostics count lines from the first fed line. Objects are
// named by their position (#n), lifelines by their number (i7); a call's message that never
// entered the trace shows as "?".
#include "trace_fixture.h"

#include <gtest/gtest.h>

namespace {

using tracefixture::Case;
using tracefixture::check;

// Position in the dump is order of entry, not time. In the first case TS 10 spaces the stamps by
// 10 and a time of 0 is not printed: the message to i7 is stamped 10, then NI moves that lifeline
// to 20, so #2 shows a later time than #3. Occurrence numbers run apart for each static instance
// and for modeless lifelines; a given name uses one up too, so after "mine" (occ=0) the next
// lifeline of 12 is obj1. In the unreadable-argument case CI 0 leaves no current lifeline, so
// from=i1 in the last message can only come from NI 99 1.
const Case instanceCases[] = {
    {"a new target number gets a modeless lifeline before the message; NI binds, restamps and "
     "renames it, and stays in the trace as a binding",
     "TS 10\nME 3 6\nME 3 7 \"f\"\nNI 12 7\nME 4 0\n",
     "instance text=\"obj0:?\" i6 occ=0 createdBy=#1\n"
     "message model=3 from=null to=i6\n"
     "instance text=\"obj0:srv\" t=20 i7 db=12 occ=0 createdBy=#3\n"
     "message text=\"f\" t=10 model=3 from=i6 to=i7\n"
     "binding t=20 i7 db=12 occ=0\n"
     "message t=30 model=4 from=i7 to=null\n",
     ""},
    {"a given name stays through the binding, else the type's naming names the lifeline; the "
     "pending style and link are taken",
     "NI 12 8 \"mine\"\nST 1\nLK \"l\"\nNI 12 9\nNI 14 5\n",
     "instance text=\"mine\" i8 db=12 occ=0 named\n"
     "instance text=\"obj1:srv\" style=1 link=\"l\" i9 db=12 occ=1\n"
     "instance text=\"pool_0\" i5 db=14 occ=0\n",
     ""},
    {"a live bound lifeline is bound again in place; a deleted number gets a new lifeline",
     "TS 10\nNI 12 8\nNI 13 8\nDI 8\nNI 12 8\n",
     "instance text=\"obj0:cli\" i8 db=13 occ=0 deleted=#2\n"
     "binding i8 db=13 occ=0\n"
     "delete t=10 i8\n"
     "instance text=\"obj1:srv\" t=20 i8 db=12 occ=1\n",
     ""},
    {"unreadable arguments do nothing; an unknown static instance still moves the current "
     "lifeline",
     "NI 12 1\nCI 0\nNI 12\nNI 12  2\nNI 12 2 \"open\nNI 99 1\nME 3 0\n",
     "instance text=\"obj0:srv\" i1 db=12 occ=0\n"
     "message model=3 from=i1 to=null\n",
     "test:6:can't retrieve static instance.\n"},
    {"without a selected block NI does nothing", "NI 12 1\n", "", "", false},
    {"CI attaches a pending note or glyph to the lifeline it leaves current; an unknown number "
     "clears it and drops the note",
     "NI 12 1\nNI 12 2\nNO \"a\"\nCI\nNO \"b\"\nCI 0\nGL 2\nCI 1\nNO \"c\"\nCI 5\nME 3 0\n",
     "instance text=\"obj0:srv\" i1 db=12 occ=0\n"
     "instance text=\"obj1:srv\" i2 db=12 occ=1\n"
     "note text=\"a\" on=i2\n"
     "note text=\"b\" on=null\n"
     "glyph model=2 on=i1\n"
     "message model=3 from=null to=null\n",
     "test:10:can't retrieve dynamic instance (CI)\n"},
    {"CI finds a deleted lifeline; a note keeps the time it was read at",
     "TS 10\nNI 12 1\nDI 1\nNO \"a\"\nMC 1 3\nCI 1\nME 3 0\n",
     "instance text=\"obj0:srv\" i1 db=12 occ=0 deleted=#1\n"
     "delete t=10 i1\n"
     "call t=30 1 model=3 from=null message=?\n"
     "note text=\"a\" t=20 on=i1\n"
     "message t=40 model=3 from=i1 to=null\n",
     ""},
};

const Case messageCases[] = {
    {"ME completes the message of a call, which keeps the call's style; a second completion "
     "is an error",
     "NI 12 1\nST 1\nMC 1 3\nST 2\nME 3 7 1 \"f\"\nME 3 7 1\nME 4 0\n",
     "instance text=\"obj0:srv\" i1 db=12 occ=0\n"
     "call style=1 1 model=3 from=i1 message=#3\n"
     "instance text=\"obj0:?\" i7 occ=0 createdBy=#3\n"
     "message text=\"f\" style=1 model=3 from=i1 to=i7 call=#1 complete\n"
     "message model=4 from=i7 to=null\n",
     "test:6:message completion on a complete message.\n"},
    {"a completion with another model leaves the call pending for a later one",
     "MC 1 3\nME 4 7 1\nME 3 7 1\n",
     "call 1 model=3 from=null message=#2\n"
     "instance text=\"obj0:?\" i7 occ=0 createdBy=#2\n"
     "message model=3 from=null to=i7 call=#0 complete\n",
     "test:2:message completion model doesn't match call model.\n"},
    {"call numbers are reused: the newest call with the number is completed",
     "MC 1 3\nME 3 0 1\nMC 1 3\nME 3 0 1\n",
     "call 1 model=3 from=null message=#1\n"
     "message model=3 from=null to=null call=#0 complete\n"
     "call 1 model=3 from=null message=#3\n"
     "message model=3 from=null to=null call=#2 complete\n",
     ""},
    {"an error on the way through the calls drops the completion of an older one",
     "MC 1 3\nMC 1 3\nME 3 0 1\nME 3 0 1\nME 3 0 1\n",
     "call 1 model=3 from=null message=?\n"
     "call 1 model=3 from=null message=#2\n"
     "message model=3 from=null to=null call=#1 complete\n",
     "test:4:message completion on a complete message.\n"
     "test:5:message completion on a complete message.\n"
     "test:5:message completion on a complete message.\n"},
    {"MC names its sender by number, 0 for the current lifeline; its errors",
     "NI 12 2\nCI 0\nMC 1 3 2\nMC\nMC 1\nMC 1  3\nMC 1 99\nMC 1 3 55\nMC 1 3 0\n",
     "instance text=\"obj0:srv\" i2 db=12 occ=0\n"
     "call 1 model=3 from=i2 message=?\n"
     "call 1 model=3 from=null message=?\n",
     "test:4:can't read message call identifier.\n"
     "test:5:can't read static id of message call.\n"
     "test:6:can't read static id of message call.\n"
     "test:7:message call id (99) doesn't match any one in current definition block.\n"
     "test:8:can't retrieve instance.\n"},
    {"MC without a selected block", "MC 1 3\n", "",
     "test:1:message call with out definition block.\n", false},
    {"ME errors; a message without model stays in the trace; any blanks between the arguments",
     "ME\nME 3\nME 3 7 1 \"f\nME 3 7 5\nME 99 0\nME 3\t7  \"f\"\n",
     "message model=none from=null to=null\n"
     "instance text=\"obj0:?\" i7 occ=0 createdBy=#2\n"
     "message text=\"f\" model=3 from=null to=i7\n",
     "test:1:can't read static id of message\n\n"
     "test:2:can't read instance id of message target\n\n"
     "test:3:can't read message name\n"
     "test:4:message completion without message call\n"
     "test:5:message 99 doesn't match any model in definition block.\n"},
    {"ME without a selected block", "ME 3 0\n", "",
     "test:1:no definition block while reading message\n", false},
    {"ME takes the pending link, note and glyph, which follow it; calls, messages and returns "
     "copy the heap size",
     "HS 100\nNO \"n\"\nLK \"l\"\nME 3 7\nGL 2\nME 4 0\nMC 1 5\nMR\n",
     "instance text=\"obj0:?\" i7 occ=0 createdBy=#1\n"
     "message link=\"l\" note=#2 heap=100 model=3 from=null to=i7\n"
     "note text=\"n\" on=#1\n"
     "message glyph=#4 heap=100 model=4 from=i7 to=null return=#6\n"
     "glyph model=2 on=#3\n"
     "call heap=100 1 model=5 from=null message=?\n"
     "return heap=100 of=#3\n",
     ""},
};

const Case returnCases[] = {
    {"MR returns the newest open message, MR n the newest of model n; the sender becomes current",
     "NI 12 1\nME 3 2\nME 4 3\nME 3 4\nMR 4\nMR\nME 5 0\n",
     "instance text=\"obj0:srv\" i1 db=12 occ=0\n"
     "instance text=\"obj0:?\" i2 occ=0 createdBy=#2\n"
     "message model=3 from=i1 to=i2\n"
     "instance text=\"obj1:?\" i3 occ=1 createdBy=#4\n"
     "message model=4 from=i2 to=i3 return=#7\n"
     "instance text=\"obj2:?\" i4 occ=2 createdBy=#6\n"
     "message model=3 from=i3 to=i4 return=#8\n"
     "return of=#4\n"
     "return of=#6\n"
     "message model=5 from=i3 to=null\n",
     ""},
    {"a return matches only messages of the running thread and of the selected block",
     "TI 1 1 0\nME 3 0\nTI 2 1 0\nMR\nTI 1 1 0\nSF 2 1 2\nMR\nCS 1\nMR\n",
     "threadInfo thread=1 state=1 priority=0 colour=0\n"
     "message model=3 from=null to=null return=#4 thread=1\n"
     "threadInfo thread=2 state=1 priority=0 colour=1\n"
     "threadInfo thread=1 state=1 priority=0 colour=0\n"
     "return of=#1\n",
     "test:4:can't found corresponding message for return.\n"
     "test:7:can't found corresponding message for return.\n"},
    {"MR takes the pending style, link and glyph and drops a note; with nothing to return a "
     "glyph enters unattached",
     "ME 3 0\nGL 2\nST 1\nLK \"l\"\nMR\nNO \"n\"\nMR\nGL 2\nMR\nME 4 0\n",
     "message model=3 from=null to=null return=#1\n"
     "return style=1 link=\"l\" glyph=#2 of=#0\n"
     "glyph model=2 on=#1\n"
     "glyph model=2 on=null\n"
     "message model=4 from=null to=null\n",
     "test:7:can't found corresponding message for return.\n"
     "test:9:can't found corresponding message for return.\n"},
};

// A deletion linked to a return borrows its time and does not advance the clock: in the first case
// return and deletion both stand at 20 and the next message at 30. Deletions can therefore run
// backwards in time: with returns at 30 and 60, DI 7 5 takes the one at 60 and DI 8 5 the one at
// 30. An unlinked DI takes a stamp of its own, 40 and then 50 in the third case, and deleted=#5
// names the second. DA lists i2 and i3 but not i1, already deleted, and its argument x has no
// effect. Occurrence numbers go on across NT, hence obj1 in the last case.
const Case deletionCases[] = {
    {"DI n m takes the time of the newest return of model m and links both ways; the deleted "
     "current lifeline is no longer current",
     "TS 10\nNI 12 7\nME 5 8\nMR 5\nDI 7 5\nME 3 9\n",
     "instance text=\"obj0:srv\" i7 db=12 occ=0 deleted=#4\n"
     "instance text=\"obj0:?\" t=10 i8 occ=0 createdBy=#2\n"
     "message t=10 model=5 from=i7 to=i8 return=#3\n"
     "return t=20 of=#2 deletion=#4\n"
     "delete t=20 i7 return=#3\n"
     "instance text=\"obj1:?\" t=30 i9 occ=1 createdBy=#6\n"
     "message t=30 model=3 from=null to=i9\n",
     ""},
    {"a second DI of the model takes the newest return left without a deletion, whatever "
     "stands between",
     "TS 10\nNI 12 7\nNI 12 8\nME 5 0\nMR 5\nAC \"a\" 7\nME 5 0\nMR 5\nDI 7 5\nDI 8 5\n",
     "instance text=\"obj0:srv\" i7 db=12 occ=0 deleted=#7\n"
     "instance text=\"obj1:srv\" t=10 i8 db=12 occ=1 deleted=#8\n"
     "message t=20 model=5 from=i8 to=null return=#3\n"
     "return t=30 of=#2 deletion=#8\n"
     "action text=\"a\" t=40 on=i7\n"
     "message t=50 model=5 from=i8 to=null return=#6\n"
     "return t=60 of=#5 deletion=#7\n"
     "delete t=60 i7 return=#6\n"
     "delete t=30 i8 return=#3\n",
     ""},
    {"without such a return, or with two blanks before the model, DI is stamped; a second "
     "deletion replaces the first; another lifeline stays current",
     "TS 10\nNI 12 7\nME 5 0\nMR\nNI 13 8\nDI 7  5\nDI 7 9\nME 3 0\n",
     "instance text=\"obj0:srv\" i7 db=12 occ=0 deleted=#5\n"
     "message t=10 model=5 from=i7 to=null return=#2\n"
     "return t=20 of=#1\n"
     "instance text=\"obj0:cli\" t=30 i8 db=13 occ=0\n"
     "delete t=40 i7\n"
     "delete t=50 i7\n"
     "message t=60 model=3 from=i8 to=null\n",
     ""},
    {"a note decorates the deletion and follows it; a glyph stays pending; the pending style "
     "and link are taken",
     "NI 12 7\nNO \"bye\"\nST 1\nLK \"l\"\nDI 7\nGL 2\nDI 7\nME 3 0\n",
     "instance text=\"obj0:srv\" i7 db=12 occ=0 deleted=#3\n"
     "delete style=1 link=\"l\" note=#2 i7\n"
     "note text=\"bye\" on=#1\n"
     "delete i7\n"
     "message glyph=#5 model=3 from=null to=null\n"
     "glyph model=2 on=#4\n",
     ""},
    {"DI errors", "DI\nDI 99\n", "",
     "test:1:can't read instance id.\ntest:2:can't retrieve dynamic instance.\n"},
    {"DA deletes the live lifelines back to the last DA, takes the style, drops the link, the "
     "note and the current lifeline",
     "NI 12 1\nNI 12 2\nDI 1\nME 3 3\nNO \"n\"\nST 1\nLK \"l\"\nDA x\nNI 13 4\nDA\nME 3 0\n",
     "instance text=\"obj0:srv\" i1 db=12 occ=0 deleted=#2\n"
     "instance text=\"obj1:srv\" i2 db=12 occ=1 deleted=#5\n"
     "delete i1\n"
     "instance text=\"obj0:?\" i3 occ=0 deleted=#5 createdBy=#4\n"
     "message model=3 from=i2 to=i3\n"
     "deleteAll style=1 [i2 i3]\n"
     "instance text=\"obj0:cli\" i4 db=13 occ=0 deleted=#7\n"
     "deleteAll [i4]\n"
     "message model=3 from=null to=null\n",
     ""},
    {"DA after a new trace deletes only the lifelines of the new trace",
     "NI 12 1\nNT\nSF 1 1 1\nNI 12 2\nDA\n",
     "newTrace\n"
     "instance text=\"obj1:srv\" i2 db=12 occ=1 deleted=#2\n"
     "deleteAll [i2]\n",
     ""},
};

// Every case must start from a fresh reader: the rows reuse lifeline numbers such as 1 and 8, and
// their expected text counts positions from #0 and occurrences from 0. State left over from the
// row before would shift these numbers.
TEST(ReaderInstances, Cases) {
    for (const Case& c : instanceCases)
        check(c);
}

// Diagnostics count from the first line of each row, so rows can be added or moved without
// touching the others, but a line inserted within a row shifts the numbers expected after it. The
// two rows that end in false run with no block selected, where MC and ME report an error and NI,
// in the table above, stays silent.
TEST(ReaderMessages, Cases) {
    for (const Case& c : messageCases)
        check(c);
}

// A row whose last string is empty expects no diagnostic at all, so an unexpected message fails it
// even when the dump matches.
TEST(ReaderReturns, Cases) {
    for (const Case& c : returnCases)
        check(c);
}

// Rows that feed no TS expect no t= anywhere, so a step set by one row must not reach the next; a
// new row that checks times has to begin with its own TS.
TEST(ReaderDeletions, Cases) {
    for (const Case& c : deletionCases)
        check(c);
}

} // namespace
