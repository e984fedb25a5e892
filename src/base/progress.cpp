#include "progress.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int barWidth = 50;
}

ProgressBar::ProgressBar(std::ostream& stream, std::uint64_t total)
    : stream(stream), total(total) {}

void ProgressBar::update(std::uint64_t v) {
    // A bar without work to measure has nothing to show.
    if (total == 0)
        return;
    value = v < total ? v : total;
    const int percent =
        static_cast<int>(static_cast<float>(value) / static_cast<float>(total) * 100);
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    draw();
}

void ProgressBar::draw() {
    if (barText[0] != 0) {
        for (int i = 0; i < shownLength; ++i)
            stream.put('\b');
    }
    const int filled =
        static_cast<int>(static_cast<float>(value) / static_cast<float>(total) * barWidth);
    int length = 0;
    barText[length++] = '[';
    for (int i = 0; i < barWidth; ++i)
        barText[length++] = i < filled ? '*' : '.';
    barText[length++] = ']';
    std::snprintf(barText + length, sizeof barText - length, " %d%%    ", lastPercent);
    shownLength = static_cast<signed char>(std::strlen(barText));
    stream.write(barText, shownLength);
    // Drawn at most a hundred times: each may reach a pipe as it is drawn.
    stream.flush();
}
