#include "positiontable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Random assignments and erasures over few positions, so that probe runs collide, wrap around
// the array and lose members from their middle; every answer agrees with an ordinary map.
TEST(PositionTable, AnswersAsAMapThroughGrowthAndErasure) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937_64 random(seed);
        PositionTable table;
        std::map<std::uint64_t, std::int32_t> expected;
        const std::uint64_t range = 8 + seed * 40;
        for (int step = 0; step < 20000; ++step) {
            // Far positions too, which the multiply spreads like near ones.
            std::uint64_t position = random() % range;
            if (seed % 3 == 0)
                position <<= 33;
            const auto number = static_cast<std::int32_t>(random() % 1000);
            switch (random() % 3) {
            case 0: {
                const auto found = expected.find(position);
                ASSERT_EQ(table.assign(position, number),
                          found == expected.end() ? -1 : found->second);
                expected[position] = number;
                break;
            }
            case 1:
                table.erase(position);
                expected.erase(position);
                break;
            default: {
                const auto found = expected.find(position);
                ASSERT_EQ(table.find(position), found == expected.end() ? -1 : found->second);
            }
            }
        }
        for (std::uint64_t position = 0; position < range; ++position) {
            const std::uint64_t key = seed % 3 == 0 ? position << 33 : position;
            const auto found = expected.find(key);
            ASSERT_EQ(table.find(key), found == expected.end() ? -1 : found->second);
        }
        table.clear();
        for (const auto& [position, number] : expected)
            EXPECT_EQ(table.find(position), -1);
    }
}

} // namespace
