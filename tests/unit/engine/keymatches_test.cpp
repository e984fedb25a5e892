// The lengths at which keys repeat, against the keys themselves, over random pushes and cuts
// of the tail, with a horizon that moves on as a final window does.
#include "keymatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<int> plainMatches(const std::vector<std::uint32_t>& keys, int first, int limit) {
    std::vector<int> out;
    const std::size_t tail = keys.size() - 1;
    for (int n = std::max(first, 1); n <= limit; ++n) {
        if (keys[tail - n] == keys[tail] && (n == 1 || keys[tail - 1 - n] == keys[tail - 1]))
            out.push_back(n);
    }
    return out;
}

TEST(KeyMatches, FindsTheLengthsTheKeysRepeatAtThroughCutsAndRebuilds) {
    const int lengths[] = {1, 2, 5, 63, 64, 100, KeyMatches::largestLength};
    // Few keys repeat at many lengths; many keys make the table drop and rebuild.
    const std::uint32_t alphabets[] = {1, 2, 7, 60, 300, 5000};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const int maxLength = lengths[random() % 7];
        const std::size_t window = 1 + random() % 300;
        const std::uint32_t alphabet = alphabets[random() % 6];
        KeyMatches matches(maxLength, window + 1);
        std::vector<std::uint32_t> keys;
        std::size_t horizon = 0;
        for (int step = 0; step < 3000; ++step) {
            // Cuts of the tail reach back no further than the horizon.
            if (random() % 3 == 0 && keys.size() > horizon) {
                for (std::size_t cut = 1 + random() % 8; cut > 0 && keys.size() > horizon; --cut) {
                    matches.pop(keys.size() - 1, keys.back());
                    keys.pop_back();
                }
            } else {
                // Keys far apart in value, as hashes are.
                const std::uint32_t key = (random() % alphabet) * 2654435761u;
                matches.push(keys.size(), key);
                keys.push_back(key);
                if (keys.size() > window) {
                    horizon = std::max(horizon, keys.size() - window);
                    matches.setHorizon(horizon);
                }
            }
            if (keys.size() < 2)
                continue;
            const int limit = std::min<int>(maxLength, static_cast<int>(keys.size() / 2));
            const int first = 1 + static_cast<int>(random() % 3);
            std::vector<int> found;
            matches.collect(keys.size() - 1, first, limit, found);
            ASSERT_EQ(found, plainMatches(keys, first, limit))
                << "seed " << seed << " step " << step << " length " << maxLength << " window "
                << window << " alphabet " << alphabet;
        }
    }
}

TEST(KeyMatches, StartsAgainAfterClear) {
    KeyMatches matches(4, 8);
    for (std::uint64_t position = 0; position < 6; ++position)
        matches.push(position, 7);
    matches.clear();
    matches.push(0, 7);
    matches.push(1, 9);
    matches.push(2, 7);
    std::vector<int> found;
    matches.collect(2, 1, 1, found);
    EXPECT_TRUE(found.empty());
    matches.push(3, 9);
    matches.collect(3, 1, 2, found);
    EXPECT_EQ(found, std::vector<int>{2});
}

} // namespace
