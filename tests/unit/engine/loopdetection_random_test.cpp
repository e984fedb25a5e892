// Random letter sequences against two references: the input itself (expanding every loop back
// into its iterations must give the letters that were appended), and the plain form of the
// search, which every fold must match exactly, after every single append or placed loop.
#include "letters.h"
#include "loopdetection.h"
#include "reference/letters.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

void expand(const LoopItem* items, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!items[i].isLoop()) {
            out += letterOf(items[i]);
            continue;
        }
        const Loop* loop = items[i].loop();
        for (std::uint32_t k = 0; k < loop->iterations; ++k)
            expand(loop->bodyItems(), static_cast<std::size_t>(loop->length()), out);
    }
}

// Every loop of a folded sequence was formed by the search: at least one item long, no longer
// than the pattern limit, at least two iterations.
void checkLoops(const LoopItem* items, std::size_t count, int maxPatternLength) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!items[i].isLoop())
            continue;
        const Loop* loop = items[i].loop();
        EXPECT_GE(loop->length(), 1);
        EXPECT_LE(loop->length(), maxPatternLength);
        EXPECT_GE(loop->iterations, 2u);
        checkLoops(loop->bodyItems(), static_cast<std::size_t>(loop->length()), maxPatternLength);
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
            expand(detection.items(), detection.size(), expanded);
            ASSERT_EQ(expanded, input.substr(0, i + 1)) << "folded " << detection.dump();
        }
        checkLoops(detection.items(), detection.size(), maxPatternLength);
    }
}

// A random canonical loop over the alphabet, sometimes nested, sometimes empty.
std::string randomLoop(std::mt19937& random, int alphabet, int depth) {
    std::string text = "(";
    const int items = static_cast<int>(random() % (depth > 1 ? 2 : 4));
    for (int i = 0; i < items; ++i) {
        if (i)
            text += ' ';
        if (depth < 3 && random() % 4 == 0)
            text += randomLoop(random, alphabet, depth + 1);
        else
            text += static_cast<char>('A' + random() % alphabet);
    }
    const unsigned counts[] = {2, 3, 5, 4294967294u, 4294967295u};
    return text + ")x" + std::to_string(counts[random() % 5]);
}

TEST(LoopDetection, FoldsExactlyAsThePlainSearch) {
    const int limits[] = {-1, 0, 1, 2, 3, 5, 9, 100};
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        std::mt19937 random(seed);
        const int maxPatternLength = limits[random() % 8];
        const int alphabet = 1 + static_cast<int>(random() % 3);
        const std::string refused = random() % 3 == 0 ? "B" : "";
        LetterDetection detection(maxPatternLength, refused);
        reference::LetterDetection plain(maxPatternLength, refused);
        // A window no fold reaches behind changes no fold; with it the search finds the lengths
        // to try from the bit sets of the keys instead of scanning them.
        LetterDetection windowed(maxPatternLength, refused);
        windowed.setFinalWindow(1000);
        std::string steps;
        const int count = static_cast<int>(random() % 120);
        for (int step = 0; step < count; ++step) {
            if (random() % 8 == 0) {
                const std::string loop = randomLoop(random, alphabet, 1);
                steps += " " + loop;
                detection.place(loop);
                plain.place(loop);
                windowed.place(loop);
            } else {
                const std::string letter(1, static_cast<char>('A' + random() % alphabet));
                steps += " " + letter;
                detection.appendLetters(letter);
                plain.appendLetters(letter);
                windowed.appendLetters(letter);
            }
            ASSERT_EQ(detection.dump(), plain.dump())
                << "seed " << seed << " max " << maxPatternLength << " refused '" << refused
                << "' steps" << steps;
            ASSERT_EQ(windowed.dump(), plain.dump())
                << "windowed, seed " << seed << " max " << maxPatternLength << " refused '"
                << refused << "' steps" << steps;
        }
        detection.computeStatistics();
        plain.computeStatistics();
        EXPECT_EQ(detection.statistics().loopCount, plain.statistics().loopCount);
        EXPECT_EQ(detection.statistics().maxIterations, plain.statistics().maxIterations);
        EXPECT_EQ(detection.statistics().minLoopLength, plain.statistics().minLoopLength);
    }
}

} // namespace
