// Random letter sequences against the simplest reference there is: the input itself. Whatever
// the search folds, expanding every loop back into its iterations must give the letters that
// were appended, after every single append.
#include "letters.h"
#include "loopdetect.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

void expand(const LoopItem* first, std::string& out) {
    for (const LoopItem* item = first; item; item = item->next) {
        if (item->itemType() == LOOP_ITEM_ATOM) {
            out += letterOf(item);
            continue;
        }
        const Loop* loop = static_cast<const Loop*>(item);
        for (std::uint32_t i = 0; i < loop->iterations; ++i)
            expand(loop->body, out);
    }
}

// Every loop of a folded sequence was formed by the search: at least one item long, no longer
// than the pattern limit.
void checkLengths(const LoopItem* first, int maxPatternLength) {
    for (const LoopItem* item = first; item; item = item->next) {
        if (item->itemType() != LOOP_ITEM_LOOP)
            continue;
        const Loop* loop = static_cast<const Loop*>(item);
        EXPECT_GE(loop->length, 1);
        EXPECT_LE(loop->length, maxPatternLength);
        checkLengths(loop->body, maxPatternLength);
    }
}

TEST(LoopDetection, ExpandsBackToItsInputOnRandomSequences) {
    const int limits[] = {-1, 0, 1, 2, 3, 4, 7, 100};
    for (unsigned seed = 1; seed <= 4000; ++seed) {
        std::mt19937 random(seed);
        const int maxPatternLength = limits[random() % 8];
        const int alphabet = 1 + static_cast<int>(random() % 4);
        const std::size_t length = random() % 48;
        const std::string refused = random() % 3 == 0 ? "A" : "";
        std::string input;
        for (std::size_t i = 0; i < length; ++i)
            input += static_cast<char>('A' + random() % alphabet);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " max " << maxPatternLength
                                        << " refused '" << refused << "' input " << input);

        LetterDetection detection(maxPatternLength, refused);
        for (std::size_t i = 0; i < input.size(); ++i) {
            detection.appendLetters(input.substr(i, 1));
            std::string expanded;
            expand(detection.head(), expanded);
            ASSERT_EQ(expanded, input.substr(0, i + 1)) << "folded " << detection.dump();
            EXPECT_EQ(checkList(detection.head(), 2), detection.size());
        }
        detection.checkSequence();
        checkLengths(detection.head(), maxPatternLength);
    }
}

} // namespace
