// Atoms and loops on their own: length counting, equality, the diagnostic dump, the
// statistics accumulator and destruction of deep nesting.
#include "letters.h"
#include "loop.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Builds an unlinked list of letter atoms.
LoopItem* atoms(const char* letters) {
    LoopItem* first = nullptr;
    LoopItem* last = nullptr;
    for (const char* c = letters; *c; ++c) {
        // The new atom gets its prev link here from last; its next link can only be set one round
        // later, once the following atom exists. An empty string runs no round and gives a null
        // list.
        LoopItem* atom = new LetterAtom(last, const_cast<char*>(c), nullptr);
        if (last)
            last->next = atom;
        else
            first = atom;
        last = atom;
    }
    return first;
}

// A length of zero or below asks the constructor to count the body: "ABC" gives 3 for both 0 and
// -4. A positive length is taken as given, and a null body counts as 0.
TEST(Loop, CountsItsBodyWhenNoLengthIsGiven) {
    const Loop counted(atoms("ABC"), 2, 0);
    EXPECT_EQ(counted.length, 3);
    const Loop negative(atoms("ABC"), 2, -4);
    EXPECT_EQ(negative.length, 3);
    const Loop given(atoms("ABC"), 2, 3);
    EXPECT_EQ(given.length, 3);
    const Loop empty(nullptr, 2, 0);
    EXPECT_EQ(empty.length, 0);
}

TEST(Loop, ComparesBodiesAndCounts) {
    const Loop ab2(atoms("AB"), 2, 0);
    const Loop otherAb2(atoms("AB"), 2, 0);
    const Loop ab3(atoms("AB"), 3, 0);
    const Loop ac2(atoms("AC"), 2, 0);
    const Loop abc2(atoms("ABC"), 2, 0);
    const Loop wrongLength(atoms("ABC"), 2, 2); // a longer body than its length says
    const LetterAtom a(nullptr, const_cast<char*>("A"), nullptr);

    EXPECT_TRUE(ab2.equals(&otherAb2));
    EXPECT_TRUE(ab2.sameBody(&ab3));
    EXPECT_FALSE(ab2.equals(&ab3));
    EXPECT_FALSE(ab2.sameBody(&ac2));
    EXPECT_FALSE(ab2.sameBody(&abc2));
    // Both lengths are 2 and the first two letters agree, so only the leftover C tells the bodies
    // apart. A comparison that trusted the lengths would report a match.
    EXPECT_FALSE(ab2.sameBody(&wrongLength));
    EXPECT_FALSE(ab2.sameBody(&a));
    EXPECT_FALSE(ab2.equals(nullptr));
    EXPECT_FALSE(a.equals(&ab2));

    const Loop empty2(nullptr, 2, 0);
    const Loop empty5(nullptr, 5, 0);
    // Two null bodies match; equals still fails because it compares the counts 2 and 5 as well.
    EXPECT_TRUE(empty2.sameBody(&empty5));
    EXPECT_FALSE(empty2.equals(&empty5));
    EXPECT_FALSE(empty2.sameBody(&ab2));
}

TEST(Loop, PrintsBodiesAndUnsignedCounts) {
    LoopItem* c = atoms("C");
    Loop* innerCopy = new Loop(atoms("AB"), 2, 0);
    // The link is made in both directions before outer is built, because outer counts its body on
    // construction.
    innerCopy->next = c;
    c->prev = innerCopy;
    const Loop outer(innerCopy, 4294967295u, 0);
    std::ostringstream out;
    outer.print(out);
    // Atoms print a space before their letter and loops print none, hence "((" but " C". The count
    // is the largest 32-bit unsigned value and would show as -1 if printed signed.
    EXPECT_EQ(out.str(), "(( A B)2 C)4294967295");
}

TEST(LoopStatistics, CombinesCountsAndExtremes) {
    LoopStatistics acc;
    acc.combine(LoopStatistics()); // nothing to add
    // -1 stands for "no loop seen yet". Zero could not do that, since 0 is a real minimum length
    // further down.
    EXPECT_EQ(acc.loopCount, 0);
    EXPECT_EQ(acc.maxIterations, -1);
    EXPECT_EQ(acc.minLoopLength, -1);

    acc.combine({1, 4294967295, 4294967295, 0, 0});
    acc.combine({2, 3, 2, 7, 5});
    acc.combine(LoopStatistics());
    // 1 + 2 loops; the iteration minimum drops to 2, while the length minimum stays 0 against 5.
    // The empty accumulator added last must not pull either minimum down to -1.
    EXPECT_EQ(acc.loopCount, 3);
    EXPECT_EQ(acc.maxIterations, 4294967295);
    EXPECT_EQ(acc.minIterations, 2);
    EXPECT_EQ(acc.maxLoopLength, 7);
    EXPECT_EQ(acc.minLoopLength, 0);
}

TEST(DestroyItems, DestroysDeepNestingWithoutRecursion) {
    // A loop around a loop around ... a million levels deep, then a sibling after it.
    LoopItem* item = atoms("A");
    // One stack frame per level would overflow the stack at this depth, so destroyItems has to
    // work through the bodies iteratively. The explicit length 1 matches the single item in each
    // body.
    for (int depth = 0; depth < 1000000; ++depth)
        item = new Loop(item, 2, 1);
    item->next = atoms("B");
    item->next->prev = item;
    destroyItems(item);
}

} // namespace
