// The search, case by case: each row builds a letter sequence (linked directly, placed item by
// item with a search after each, or appended) and compares the folded result in canonical form.
// Separate tests follow one sequence append by append, check which payloads an append compares,
// check which copy a loop keeps, and compute statistics.
#include "letters.h"
#include "loopdetection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct FoldCase {
    int maxPatternLength;
    const char* refused;  // letters whose atoms may not begin a new loop
    const char* linked;   // linked first, without a search
    const char* placed;   // then linked item by item, each followed by a search
    const char* appended; // then appended letter by letter
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FoldCase& c) {
    return out << "max " << c.maxPatternLength << " refused '" << c.refused << "' linked '"
               << c.linked << "' placed '" << c.placed << "' appended '" << c.appended << "'";
}

constexpr int kMax = 100;

const FoldCase kFoldCases[] = {
    // Plain appends.
    {kMax, "", "", "", "", ""},
    {kMax, "", "", "", "A", "A"},
    {kMax, "", "", "", "AA", "(A)x2"},
    {kMax, "", "", "", "AAAA", "(A)x4"},
    {kMax, "", "", "", "ABCABC", "(A B C)x2"},
    {kMax, "", "", "", "ABCB", "A B C B"},
    {kMax, "", "", "", "ABCBC", "A (B C)x2"},
    {kMax, "", "", "", "ABABAB", "(A B)x3"},
    {kMax, "", "", "", "ABABCABABC", "((A B)x2 C)x2"},
    {kMax, "", "", "", "AAABAAAB", "((A)x3 B)x2"},
    // A formed loop absorbs the copy before it on the restart.
    {kMax, "", "A B A B A", "", "B", "(A B)x3"},

    // The pattern limit.
    {2, "", "", "", "ABCABC", "A B C A B C"},
    {3, "", "", "", "ABCABC", "(A B C)x2"},
    {1, "", "", "", "ABAB", "A B A B"},
    {1, "", "", "", "AABBB", "(A)x2 (B)x3"},
    {2, "", "", "", "ABABAB", "(A B)x3"}, // extension beyond size/2
    {1, "", "(A B C)x2", "", "ABC", "(A B C)x2 A B C"},
    {3, "", "(A B C)x2", "", "ABC", "(A B C)x3"},
    {0, "", "", "", "AABB", "A A B B"},
    {-1, "", "", "", "AA", "A A"},
    {0, "", "(A)x2", "", "A", "(A)x2 A"},
    {0, "", "A", "(A)x2", "", "(A)x3"}, // absorption is not limited

    // Refused loop starts.
    {kMax, "R", "", "", "XRMRMR", "X R (M R)x2"},
    {kMax, "R", "", "", "RMRMRM", "R (M R)x2 M"},
    {kMax, "R", "", "", "RRR", "R R R"},
    {kMax, "R", "R M", "(R M)x2", "", "(R M)x3"}, // absorbing asks nobody
    {kMax, "R", "(R M)x2 R", "", "M", "(R M)x3"}, // neither does extending
    {kMax, "R", "", "", "MMMRRR", "(M)x3 R R R"},
    // Refused items end the second copy, and one a loop extension took: the newest copy may
    // begin with the loop before it.
    {kMax, "R", "", "", "MRMRMRRMRMRMRR", "((M R)x3 R)x2"},

    // Merging the tail loop into the loop before it.
    {kMax, "", "(A)x3", "(A)x2", "", "(A)x5"},
    {kMax, "", "(A)x2", "(A)x2", "", "(A)x4"},     // merged rather than folded into a new loop
    {kMax, "", "A (A)x2", "(A)x3", "", "A (A)x5"}, // no restart after a merge
    {kMax, "", "()x3", "()x2", "", "()x5"},
    {kMax, "", "(A)x3", "(B)x2", "", "(A)x3 (B)x2"},
    {kMax, "", "(A)x3 B", "(A)x2", "", "(A)x3 B (A)x2"},

    // Absorbing the items before the tail loop.
    {kMax, "", "A B", "(A B)x2", "", "(A B)x3"},
    {kMax, "", "A A", "(A)x2", "", "(A)x4"},
    {kMax, "", "B A", "(A B)x2", "", "B A (A B)x2"},
    {kMax, "", "B", "(A B)x2", "", "B (A B)x2"},
    {kMax, "", "A", "()x2", "", "A ()x2"},
    {kMax, "", "()x2", "", "A", "()x2 A"},

    // Restarts.
    {kMax, "", "(A B)x2 (A B)x2 A", "", "B", "(A B)x5"}, // extension, restart, merge
    // An extension reaching back over more than half the items ends the step: no merge.
    {kMax, "", "(A B C)x2 (A B C)x2 A B", "", "C", "(A B C)x2 (A B C)x3"},

    // Counts that would pass 4294967295 are not made.
    {kMax, "", "(A)x4294967295", "", "A", "(A)x4294967295 A"},
    {kMax, "", "(A)x4294967294", "", "A", "(A)x4294967295"},
    {kMax, "", "(A)x4294967295", "", "AA", "(A)x4294967295 (A)x2"},
    {kMax, "", "A", "(A)x4294967295", "", "A (A)x4294967295"},
    {kMax, "", "A", "(A)x4294967294", "", "(A)x4294967295"},
    {kMax, "", "(A)x4294967294", "(A)x2", "", "(A)x4294967294 (A)x2"},
    {kMax, "", "(A)x4294967293", "(A)x2", "", "(A)x4294967295"},
    {kMax, "", "(A)x4294967295", "(A)x4294967295", "", "((A)x4294967295)x2"},
};

TEST(LoopDetection, FoldsTheEndOfTheSequence) {
    for (const FoldCase& c : kFoldCases) {
        SCOPED_TRACE(testing::Message() << c);
        LetterDetection detection(c.maxPatternLength, c.refused);
        detection.link(c.linked);
        detection.place(c.placed);
        detection.appendLetters(c.appended);
        EXPECT_EQ(detection.dump(), c.expected);
    }
}

TEST(LoopDetection, FoldsTheWorkedExampleStepByStep) {
    const std::vector<std::string> expected = {
        "A",           "A B",           "A B A",           "(A B)x2",           "(A B)x2 C",
        "(A B)x2 C A", "(A B)x2 C A B", "(A B)x2 C A B A", "(A B)x2 C (A B)x2", "((A B)x2 C)x2",
    };
    const std::vector<int> sizes = {1, 2, 3, 1, 2, 3, 4, 5, 3, 1};
    const std::string input = "ABABCABABC";
    LetterDetection detection(kMax);
    for (std::size_t i = 0; i < input.size(); ++i) {
        detection.appendLetters(input.substr(i, 1));
        EXPECT_EQ(detection.dump(), expected[i]) << "after payload " << i + 1;
        EXPECT_EQ(detection.size(), static_cast<std::size_t>(sizes[i]))
            << "after payload " << i + 1;
    }
}

TEST(LoopDetection, ComparesPayloadsOnlyWhenTheKeysOfBothCopiesAgree) {
    LetterDetection detection(kMax);
    detection.appendLetters("X");
    EXPECT_EQ(detection.comparisons, 0); // one item: no search
    detection.appendLetters("ABYA");
    detection.compared.clear();
    detection.appendLetters("B");
    // n = 3 agrees on B and A, but X against Y differs in its key: no payload is asked.
    EXPECT_EQ(detection.compared, "");
    detection.appendLetters("XAB");
    detection.compared.clear();
    detection.appendLetters("YAB");
    // X A B Y A B X A B Y A B: at the last append the keys of both copies of length 6 agree,
    // and the payloads are asked from the tail backwards, the older of each pair first.
    EXPECT_EQ(detection.compared, "BB AA YY BB AA XX ");
    EXPECT_EQ(detection.dump(), "(X A B Y A B)x2");
}

TEST(LoopDetection, ComparesNoPayloadWhenNothingRepeats) {
    LetterDetection detection(kMax);
    for (int c = 1; c <= 250; ++c) {
        if (c != ' ')
            detection.append(detection.letter(static_cast<char>(c)));
    }
    EXPECT_EQ(detection.comparisons, 0);
    EXPECT_EQ(detection.size(), 249u);
}

TEST(LoopDetection, KeepsTheItemsOfTheNewestCopy) {
    LetterDetection detection(kMax);
    std::vector<Letter*> copies;
    for (char c : std::string("ABAB")) {
        copies.push_back(detection.letter(c));
        detection.append(copies.back());
    }
    ASSERT_EQ(detection.dump(), "(A B)x2");
    const Loop* loop = detection.item(0).loop();
    EXPECT_EQ(loop->body(0).payload(), copies[2]);
    EXPECT_EQ(loop->body(1).payload(), copies[3]);

    detection.appendLetters("AB"); // an extension leaves the body as it was
    ASSERT_EQ(detection.dump(), "(A B)x3");
    EXPECT_EQ(detection.item(0).loop(), loop);
    EXPECT_EQ(loop->body(0).payload(), copies[2]);

    // An absorption keeps the tail loop and its body and drops the items before it.
    LetterDetection absorbing(kMax);
    absorbing.link("A B (A B)x2");
    const Loop* tail = absorbing.item(2).loop();
    const void* first = tail->body(0).payload();
    absorbing.searchNow();
    ASSERT_EQ(absorbing.dump(), "(A B)x3");
    EXPECT_EQ(absorbing.item(0).loop(), tail);
    EXPECT_EQ(tail->body(0).payload(), first);
}

TEST(LoopDetection, BaseAtomsCompareByPayloadPointer) {
    Letter a{'A'};
    Letter b{'B'};
    Letter twins[] = {{'A'}, {'A'}};
    LoopDetection detection(kMax);
    detection.append(&twins[0]);
    detection.append(&twins[1]); // equal letters, different payloads
    EXPECT_EQ(detection.size(), 2u);
    detection.append(&a);
    detection.append(&b);
    detection.append(&a);
    detection.append(&b);
    ASSERT_EQ(detection.size(), 3u);
    ASSERT_TRUE(detection.item(2).isLoop());
    const Loop* loop = detection.item(2).loop();
    EXPECT_EQ(loop->iterations, 2u);
    EXPECT_EQ(loop->length(), 2);
    EXPECT_EQ(loop->body(0).payload(), &a);
    EXPECT_EQ(loop->body(1).payload(), &b);
}

struct StatisticsCase {
    const char* linked;
    const char* appended;
    std::int64_t loopCount, maxIterations, minIterations, maxLoopLength, minLoopLength;
};

TEST(LoopDetection, ComputesStatisticsOverEveryDepth) {
    const StatisticsCase cases[] = {
        {"", "", 0, -1, -1, -1, -1},
        {"", "ABC", 0, -1, -1, -1, -1},
        {"", "AAABAAAB", 2, 3, 2, 2, 1},
        {"((A)x7 B)x3 (C)x2", "", 3, 7, 2, 2, 1},
        {"(A)x4294967295 B (C D)x2", "", 2, 4294967295, 2, 2, 1},
        {"A ()x5", "", 1, 5, 5, 0, 0}, // an empty body is a length, not "none"
    };
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "linked '" << c.linked << "' appended '" << c.appended << "'");
        LetterDetection detection(kMax);
        detection.link(c.linked);
        detection.appendLetters(c.appended);
        const LoopStatistics before = detection.statistics();
        EXPECT_EQ(before.loopCount, 0);
        EXPECT_EQ(before.maxIterations, -1);
        EXPECT_EQ(before.minIterations, -1);
        EXPECT_EQ(before.maxLoopLength, -1);
        EXPECT_EQ(before.minLoopLength, -1);
        detection.computeStatistics();
        const LoopStatistics& s = detection.statistics();
        EXPECT_EQ(s.loopCount, c.loopCount);
        EXPECT_EQ(s.maxIterations, c.maxIterations);
        EXPECT_EQ(s.minIterations, c.minIterations);
        EXPECT_EQ(s.maxLoopLength, c.maxLoopLength);
        EXPECT_EQ(s.minLoopLength, c.minLoopLength);
    }
}

TEST(LoopDetection, HandsItsItemsOverAsALoop) {
    LetterDetection detection(kMax);
    detection.appendLetters("ABABC");
    Loop* loop = detection.releaseAsLoop(7);
    EXPECT_EQ(dumpItems(loop->bodyItems(), 2), "(A B)x2 C");
    EXPECT_EQ(loop->iterations, 7u);
    EXPECT_EQ(detection.size(), 0u);
    detection.appendLetters("D"); // starts a new sequence
    EXPECT_EQ(detection.dump(), "D");
    Loop::destroy(loop);
}

TEST(LoopDetection, DestroysALongSequenceWithoutRecursion) {
    // Without a pattern limit nothing folds; the destructor walks a million atoms.
    std::vector<Letter> payloads(1000000);
    LoopDetection detection(0);
    for (Letter& payload : payloads)
        detection.append(&payload);
    EXPECT_EQ(detection.size(), 1000000u);
}

} // namespace
