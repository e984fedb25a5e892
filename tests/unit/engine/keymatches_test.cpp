// The lengths at which keys repeat, against the keys themselves, over random pushes, cuts of
// the tail and keys taken out at the front, as a fold with a final window makes them.
#include "keymatches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The same answer from the keys held, from front on.
std::vector<int> plainMatches(const std::vector<std::uint32_t>& keys, int first, int limit) {
    std::vector<int> out;
    const std::size_t tail = keys.size() - 1;
    for (int n = std::max(first, 1); n <= limit; ++n) {
        if (keys[tail - n] == keys[tail] && (n == 1 || keys[tail - 1 - n] == keys[tail - 1]))
            out.push_back(n);
    }
    return out;
}

TEST(KeyMatches, FindsTheLengthsTheKeysRepeatAtThroughCutsAndKeysTakenOut) {
    const int lengths[] = {1, 2, 5, 63, 64, 100, KeyMatches::largestLength};
    // Few keys repeat at many lengths; with many the nearest equal key is far or absent.
    const std::uint32_t alphabets[] = {1, 2, 7, 60, 300, 5000};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const int maxLength = lengths[random() % 7];
        const std::size_t window = 1 + random() % 300;
        const std::uint32_t alphabet = alphabets[random() % 6];
        KeyMatches matches(maxLength, window + 1);
        std::vector<std::uint32_t> keys; // every key from logical position 0 on
        std::size_t front = 0;           // the first key held
        std::size_t horizon = 0;         // the tail is never cut back before it
        const auto pushKey = [&](std::uint32_t key) {
            keys.push_back(key);
            matches.push(keys.size() - 1, keys.data() + front, keys.size() - 1 - front);
        };
        const auto popKey = [&] {
            matches.pop(keys.size() - 1, keys.back());
            keys.pop_back();
        };
        for (int step = 0; step < 3000; ++step) {
            const unsigned what = random() % 7;
            if (what == 0 && keys.size() > horizon) {
                for (std::size_t cut = 1 + random() % 8; cut > 0 && keys.size() > horizon; --cut)
                    popKey();
            } else if (what == 1 && keys.size() > horizon) {
                // The tail takes another key, as a loop does that grows.
                popKey();
                pushKey((random() % alphabet) * 2654435761u);
            } else if (what == 2 && random() % 100 == 0) {
                // A sequence made a loop body: the next one starts from nothing.
                matches.clear();
                keys.clear();
                front = horizon = 0;
            } else if (what == 3) {
                front = std::max(front, std::min(horizon, front + random() % 50));
            } else {
                // Keys far apart in value, as hashes are.
                pushKey((random() % alphabet) * 2654435761u);
                if (keys.size() > window)
                    horizon = std::max(horizon, keys.size() - window);
            }
            const std::size_t held = keys.size() - front;
            if (held < 2)
                continue;
            const int limit = std::min<int>(maxLength, static_cast<int>(held / 2));
            const int first = 1 + static_cast<int>(random() % 3);
            std::vector<int> found;
            matches.collect(keys.size() - 1, first, limit, found);
            ASSERT_EQ(found, plainMatches(keys, first, limit))
                << "seed " << seed << " step " << step << " length " << maxLength << " window "
                << window << " alphabet " << alphabet;
        }
    }
}

} // namespace
