// A progress bar redrawn in place on one console line.
//
// A long phase (reading, searching, writing) reports the work done after every step; the bar
// is redrawn only when the whole percentage changes, so that millions of steps cost about a
// hundred redraws. Sizes are 64-bit so that traces above 4 GiB show a right bar. The bar never
// writes a line end: a caller that wants the line closed writes "\n" itself.
#pragma once

#include <cstdint>
#include <ostream>

class ProgressBar {
public:
    ProgressBar(std::ostream& stream, std::uint64_t total);

    void update(std::uint64_t v);

private:
    void draw();

    std::ostream& stream;
    std::uint64_t total;
    std::uint64_t value = 0;
    int lastPercent = 0;
    char barText[80] = {};
    signed char shownLength = 0;
};
