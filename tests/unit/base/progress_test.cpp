/*
 * Pins the exact characters ProgressBar writes: nothing while the whole percentage stays the same,
 * otherwise one backspace for each character of the previous drawing, then the new one.
 */
#include "progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// One star stands for 2 percent of the 50 cells, so 42 % has 21 stars and 1 % has none. The length
// is 58 plus the digits of the percentage: 59, 60 or 61.
std::string bar(int stars, int percent) {
    return "[" + std::string(stars, '*') + std::string(50 - stars, '.') + "] " +
           std::to_string(percent) + "%    ";
}

TEST(ProgressBar, DrawsOnlyWhenTheWholePercentageChanges) {
    std::ostringstream out;
    ProgressBar progress(out, 1000);
    progress.update(9); // below 1 %
    EXPECT_EQ(out.str(), "");
    progress.update(10);
    EXPECT_EQ(out.str(), bar(0, 1));
    EXPECT_EQ(out.str().size(), 59u);
    progress.update(19); // still 1 %
    EXPECT_EQ(out.str(), bar(0, 1));

    out.str("");
    progress.update(420);
    EXPECT_EQ(out.str(), std::string(59, '\b') + bar(21, 42));
    EXPECT_EQ(bar(21, 42).size(), 60u);

    out.str("");
    progress.update(5000); // above the total counts as the total
    EXPECT_EQ(out.str(), std::string(60, '\b') + bar(50, 100));
    EXPECT_EQ(bar(50, 100).size(), 61u);
}

TEST(ProgressBar, HandlesTotalsAbove4GiB) {
    std::ostringstream out;
    // 6 GiB does not fit in 32 bits; half of it must still come out as 50 %.
    const std::uint64_t total = 6ull << 30;
    ProgressBar progress(out, total);
    progress.update(total / 2);
    EXPECT_EQ(out.str(), bar(25, 50));
}

TEST(ProgressBar, EmptyTotalDrawsNothing) {
    std::ostringstream out;
    ProgressBar progress(out, 0);
    progress.update(0);
    progress.update(5);
    EXPECT_EQ(out.str(), "");
}

} // namespace
