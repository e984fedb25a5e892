// Pointers by number: small numbers in an array, the others in a table with the last one found
// at hand, which must never give what the table no longer holds.
#include "numbermap.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberMap, FindsWhatWasSetLastAndNothingErased) {
    int values[4];
    NumberMap<int> map;
    for (const int number : {7, 2000004, -3}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(map.find(number), nullptr);
        map.at(number) = &values[0];
        EXPECT_EQ(map.find(number), &values[0]);
        // Set again while the last found: the new value.
        map.at(number) = &values[1];
        EXPECT_EQ(map.find(number), &values[1]);
        // Erased only for the value it stands for.
        EXPECT_FALSE(map.erase(number, &values[0]));
        EXPECT_EQ(map.find(number), &values[1]);
        EXPECT_TRUE(map.erase(number, &values[1]));
        EXPECT_EQ(map.find(number), nullptr);
        map.at(number) = &values[2];
        EXPECT_EQ(map.find(number), &values[2]);
    }
    // Another large number found between keeps each apart.
    map.at(3000000) = &values[3];
    EXPECT_EQ(map.find(2000004), &values[2]);
    EXPECT_EQ(map.find(3000000), &values[3]);
    EXPECT_EQ(map.find(2000004), &values[2]);
    map.clear();
    for (const int number : {7, 2000004, -3, 3000000})
        EXPECT_EQ(map.find(number), nullptr) << number;
}

} // namespace
