// The fold's growing arrays keep their values as they move from the heap into a mapping and
// the mapping grows, and through cuts at either end.
#include "itemarray.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ItemArray, KeepsItsValuesAcrossTheHeapAndAGrowingMapping) {
    ItemArray<std::uint32_t> values;
    // Well past the size at which it is mapped, and past several growths of the mapping.
    const std::uint32_t count = 3000000;
    for (std::uint32_t i = 0; i < count; ++i)
        values.push_back(i * 7);
    ASSERT_EQ(values.size(), count);
    std::uint32_t wrong = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        wrong += values[i] != i * 7;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(values.back(), (count - 1) * 7);

    values.eraseFront(1000);
    EXPECT_EQ(values.size(), count - 1000);
    EXPECT_EQ(values[0], 1000u * 7);
    values.resize(10);
    values.resize(12);
    EXPECT_EQ(values[9], 1009u * 7);
    EXPECT_EQ(values[11], 0u);
    values.push_back(5);
    EXPECT_EQ(values.size(), 13u);
    EXPECT_EQ(values.back(), 5u);
    values.clear();
    EXPECT_TRUE(values.empty());
}

TEST(ItemArray, AReservedArrayTakesItsValuesInPlace) {
    ItemArray<std::uint64_t> values;
    values.reserve(1 << 20);
    const std::uint64_t* before = values.data();
    for (std::uint64_t i = 0; i < (1 << 20); ++i)
        values.push_back(i);
    EXPECT_EQ(values.data(), before);
    EXPECT_EQ(values[(1 << 20) - 1], (1u << 20) - 1);
}

} // namespace
