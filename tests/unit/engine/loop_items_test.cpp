// Loops on their own: copies of their bodies, equality, the statistics accumulator and
// destruction of deep nesting.
#include "letters.h"
#include "loop.h"

#include <gtest/gtest.h>

namespace {

TEST(Loop, HoldsACopyOfItsBody) {
    LetterDetection letters(100);
    // The payloads stay owned by the detection object's letters, which outlives both loops made
    // here.
    const LoopItem items[] = {LoopItem::atom(letters.letter('A')),
                              LoopItem::atom(letters.letter('B'))};
    const std::uint32_t keys[] = {'A', 'B'};
    Loop* loop = Loop::create(items, keys, 2, 3);
    EXPECT_EQ(loop->length(), 2);
    EXPECT_EQ(loop->iterations, 3u);
    EXPECT_EQ(loop->body(1), items[1]);
    EXPECT_EQ(loop->bodyKey(0), 'A');
    EXPECT_EQ(loop->key(), Loop::keyOf(loop->bodyHash(), 3));
    // With a length of 0 there is nothing to read, so null arrays are accepted.
    Loop* empty = Loop::create(nullptr, nullptr, 0, 2);
    EXPECT_EQ(empty->length(), 0);
    // These loops are in no sequence and were not handed out by parseItem, so the test must
    // destroy them itself.
    Loop::destroy(loop);
    Loop::destroy(empty);
}

TEST(Loop, ComparesBodiesAndCounts) {
    LetterDetection d(100);
    // parseItem keeps each parsed item in the detection object, whose destructor destroys it;
    // destroying one here would free it twice.
    const LoopItem ab2 = d.parseItem("(A B)x2");
    const LoopItem otherAb2 = d.parseItem("(A B)x2");
    const LoopItem ab3 = d.parseItem("(A B)x3");
    const LoopItem ac2 = d.parseItem("(A C)x2");
    const LoopItem abc2 = d.parseItem("(A B C)x2");
    const LoopItem nested = d.parseItem("((A)x2 B)x2");
    const LoopItem otherNested = d.parseItem("((A)x2 B)x2");
    const LoopItem nestedCount = d.parseItem("((A)x3 B)x2");
    const LoopItem a = d.parseItem("A");

    EXPECT_TRUE(d.equal(ab2, otherAb2));
    EXPECT_TRUE(d.sameBodies(ab2.loop(), ab3.loop()));
    EXPECT_FALSE(d.equal(ab2, ab3));
    EXPECT_FALSE(d.sameBodies(ab2.loop(), ac2.loop()));
    EXPECT_FALSE(d.sameBodies(ab2.loop(), abc2.loop()));
    // Both orders are tried, since the atom may stand on either side of the comparison.
    EXPECT_FALSE(d.equal(ab2, a));
    EXPECT_FALSE(d.equal(a, ab2));
    EXPECT_TRUE(d.equal(nested, otherNested));
    // A nested loop's count belongs to the body.
    EXPECT_FALSE(d.sameBodies(nested.loop(), nestedCount.loop()));

    const LoopItem empty2 = d.parseItem("()x2");
    const LoopItem empty5 = d.parseItem("()x5");
    EXPECT_TRUE(d.sameBodies(empty2.loop(), empty5.loop()));
    EXPECT_FALSE(d.equal(empty2, empty5));
    EXPECT_FALSE(d.sameBodies(empty2.loop(), ab2.loop()));
}

TEST(LoopStatistics, CombinesCountsAndExtremes) {
    LoopStatistics acc;
    acc.combine(LoopStatistics()); // nothing to add
    EXPECT_EQ(acc.loopCount, 0);
    EXPECT_EQ(acc.maxIterations, -1);
    EXPECT_EQ(acc.minLoopLength, -1);

    // The largest 32-bit count must stay distinct from the -1 that means no value yet, and a
    // length of 0, from an empty loop, is a real minimum: 0 against 5 leaves 0.
    acc.combine({1, 4294967295, 4294967295, 0, 0});
    acc.combine({2, 3, 2, 7, 5});
    // Empty statistics added after real ones must not pull the minima down to -1.
    acc.combine(LoopStatistics());
    EXPECT_EQ(acc.loopCount, 3);
    EXPECT_EQ(acc.maxIterations, 4294967295);
    EXPECT_EQ(acc.minIterations, 2);
    EXPECT_EQ(acc.maxLoopLength, 7);
    EXPECT_EQ(acc.minLoopLength, 0);
}

TEST(Loop, DestroysDeepNestingWithoutRecursion) {
    // A loop around a loop around ... a million levels deep.
    Letter a{'A'};
    LoopItem item = LoopItem::atom(&a);
    std::uint32_t key = 'A';
    // Each pass wraps the previous item as the only body item of a new loop, which then owns it,
    // so only the outermost is destroyed.
    for (int depth = 0; depth < 1000000; ++depth) {
        Loop* loop = Loop::create(&item, &key, 1, 2);
        item = LoopItem::loop(loop);
        key = loop->key();
    }
    EXPECT_EQ(item.loop()->statistics().loopCount, 1000000);
    // One stack frame per level would mean a million frames here, enough to overflow a usual
    // stack.
    Loop::destroy(item.loop());
}

} // namespace
