// The final window: items taken out while the sequence grows, with the atoms of every dropped
// copy told, give back the input; and a window wider than any fold reaches folds as none does.
#include "letters.h"
#include "loopdetection.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Takes final items out as it goes, and counts the atoms the folds drop.
class WindowedLetters : public LetterDetection {
public:
    WindowedLetters(int maxPatternLength, std::size_t window) : LetterDetection(maxPatternLength) {
        setFinalWindow(window);
        setReportDrops(true);
    }
    ~WindowedLetters() override { Loop::destroyItems(taken.data(), taken.size()); }

    void takeOut() { takeFinal(taken); }

    std::vector<LoopItem> taken;
    std::map<const void*, int> dropped;

protected:
    void payloadDropped(void* payload) override { ++dropped[payload]; }
};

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

// Each atom the structure still holds, once per place it stands at.
void countAtoms(const LoopItem* items, std::size_t count, std::map<const void*, int>& atoms) {
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].isLoop())
            countAtoms(items[i].loop()->bodyItems(),
                       static_cast<std::size_t>(items[i].loop()->length()), atoms);
        else
            ++atoms[items[i].payload()];
    }
}

TEST(FinalWindow, TakenAndHeldItemsGiveBackTheInputAndEveryAtomIsKeptOrDroppedOnce) {
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        std::mt19937 random(seed);
        const int maxPatternLength = 1 + static_cast<int>(random() % 4);
        const std::size_t window = 1 + random() % 12;
        const int alphabet = 1 + static_cast<int>(random() % 3);
        std::string input;
        for (std::size_t i = random() % 200; i > 0; --i)
            input += static_cast<char>('A' + random() % alphabet);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " max " << maxPatternLength
                                        << " window " << window << " input " << input);

        WindowedLetters detection(maxPatternLength, window);
        for (char c : input) {
            detection.appendLetters(std::string(1, c));
            if (random() % 3 == 0) {
                detection.takeOut();
                ASSERT_LE(detection.size(), window) << "the window is all that is held";
            }
        }
        detection.takeOut();
        std::string expanded;
        expand(detection.taken.data(), detection.taken.size(), expanded);
        expand(detection.items(), detection.size(), expanded);
        ASSERT_EQ(expanded, input);

        std::map<const void*, int> atoms = detection.dropped;
        countAtoms(detection.taken.data(), detection.taken.size(), atoms);
        countAtoms(detection.items(), detection.size(), atoms);
        EXPECT_EQ(atoms.size(), input.size());
        for (const auto& atom : atoms)
            ASSERT_EQ(atom.second, 1) << "an atom kept twice, or dropped and kept";
    }
}

TEST(FinalWindow, AWindowBeyondEveryFoldChangesNothing) {
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        std::mt19937 random(seed);
        const int maxPatternLength = 1 + static_cast<int>(random() % 4);
        std::string input;
        for (std::size_t i = random() % 120; i > 0; --i)
            input += static_cast<char>('A' + random() % 2);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " input " << input);
        LetterDetection plain(maxPatternLength);
        WindowedLetters windowed(maxPatternLength, 1000);
        plain.appendLetters(input);
        windowed.appendLetters(input);
        windowed.takeOut();
        EXPECT_TRUE(windowed.taken.empty());
        EXPECT_EQ(windowed.dump(), plain.dump());
    }
}

// A fold that would change a final item is not made: an input loop does not take in the copy
// of its body before it once that copy reaches behind the window.
TEST(FinalWindow, NoFoldChangesAFinalItem) {
    LetterDetection plain(1);
    plain.place("A B C (A B C)x2");
    EXPECT_EQ(plain.dump(), "(A B C)x3");

    WindowedLetters detection(1, 2);
    detection.place("A B C (A B C)x2");
    detection.takeOut();
    EXPECT_EQ(dumpItems(detection.taken.data(), detection.taken.size()), "A B");
    EXPECT_EQ(detection.dump(), "C (A B C)x2");
}

} // namespace
