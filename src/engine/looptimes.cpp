// Exact integers go out and come back as decimal text of any width (sums of squares take
// up to 128 bits); the derived mean and deviation are printed in fixed point.
#include "looptimes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Digits come out lowest first, so they are collected in a buffer and copied backwards; 48 places
// are enough for the 39 digits of the largest 128-bit value. The do loops run at least once, so
// that zero gives "0" and not an empty text.
void appendDecimal(std::string& text, unsigned __int128 value) {
    char digits[48];
    std::size_t length = 0;
    // 64-bit divisions while the value fits, as it nearly always does.
    if (value >> 64 == 0) {
        std::uint64_t small = static_cast<std::uint64_t>(value);
        do {
            digits[length++] = static_cast<char>('0' + small % 10);
            small /= 10;
        } while (small != 0);
    } else {
        do {
            digits[length++] = static_cast<char>('0' + static_cast<int>(value % 10));
            value /= 10;
        } while (value != 0);
    }
    while (length > 0)
        text += digits[--length];
}

void appendDecimal(std::string& text, __int128 value) {
    if (value >= 0)
        return appendDecimal(text, static_cast<unsigned __int128>(value));
    text += '-';
    // Adding 1 before negating keeps the most negative value in range: -2^127 has no positive
    // counterpart in __int128, but -(value + 1) is then 2^127 - 1, and the missing 1 is added back
    // unsigned.
    appendDecimal(text, static_cast<unsigned __int128>(-(value + 1)) + 1);
}

// Thousandths as "i.ddd", signed.
void appendThousandths(std::string& text, __int128 thousandths) {
    // The sign goes out first because the whole part alone can lose it: -5 / 1000 is 0, yet the
    // text must be "-0.005".
    if (thousandths < 0) {
        text += '-';
        thousandths = -thousandths;
    }
    appendDecimal(text, static_cast<unsigned __int128>(thousandths / 1000));
    const int rest = static_cast<int>(thousandths % 1000);
    text += '.';
    text += static_cast<char>('0' + rest / 100);
    text += static_cast<char>('0' + rest / 10 % 10);
    text += static_cast<char>('0' + rest % 10);
}

// value / count to three decimals, rounded half away from zero, exactly while it fits.
void appendQuotient(std::string& text, __int128 value, std::uint64_t count) {
    const bool negative = value < 0;
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                           : static_cast<unsigned __int128>(value);
    // Below 2^100 the product with 2000 stays under 2^111, so the exact sum further down cannot
    // overflow; larger values go through long double and are approximate. A count of 0 gives 0.000
    // instead of a division by zero.
    if (count == 0 || (magnitude >> 100) != 0) {
        const long double quotient =
            count == 0 ? 0 : static_cast<long double>(value) / static_cast<long double>(count);
        appendThousandths(text, static_cast<__int128>(std::llroundl(quotient * 1000)));
        return;
    }
    const unsigned __int128 n = count;
    // Adding n, half the divisor, rounds to nearest: 2 / 3 gives (4000 + 3) / 6 = 667, written
    // 0.667. Working on the magnitude sends halves away from zero on both sides: -1 / 16 gives
    // (2000 + 16) / 32 = 63, written -0.063.
    const unsigned __int128 thousandths = (magnitude * 2000 + n) / (2 * n);
    const __int128 result = static_cast<__int128>(thousandths);
    appendThousandths(text, negative ? -result : result);
}

// An unsigned decimal integer filling [begin, end), within 128 bits.
bool readUnsigned(const char* begin, const char* end, unsigned __int128& value) {
    if (begin == end || end - begin > 39)
        return false;
    unsigned __int128 result = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        // A number of 39 digits can still exceed 128 bits. The unsigned arithmetic then wraps, and
        // dividing by 10 no longer gives back the earlier result, which is how the overflow is
        // noticed.
        const unsigned __int128 next = result * 10 + static_cast<unsigned>(*p - '0');
        if (next / 10 != result)
            return false;
        result = next;
    }
    value = result;
    return true;
}

// A signed decimal integer filling [begin, end), within 128 bits.
bool readInteger(const char* begin, const char* end, __int128& value) {
    const bool negative = begin != end && *begin == '-';
    unsigned __int128 magnitude = 0;
    if (!readUnsigned(negative ? begin + 1 : begin, end, magnitude))
        return false;
    if (!negative) {
        if (magnitude >> 127)
            return false;
        value = static_cast<__int128>(magnitude);
        return true;
    }
    if (magnitude > (static_cast<unsigned __int128>(1) << 127))
        return false;
    // A magnitude of 2^127 is accepted only with a minus sign. Its cast already yields -2^127, so
    // it is taken as it is; negating it would overflow.
    value = magnitude == (static_cast<unsigned __int128>(1) << 127)
                ? static_cast<__int128>(magnitude)
                : -static_cast<__int128>(magnitude);
    return true;
}

} // namespace

long double meanDuration(const IterationTimes& iterations) {
    if (iterations.count == 0)
        return 0;
    return static_cast<long double>(iterations.sum) / static_cast<long double>(iterations.count);
}

long double durationDeviation(const IterationTimes& iterations) {
    if (iterations.count == 0)
        return 0;
    const long double n = static_cast<long double>(iterations.count);
    const long double mean = static_cast<long double>(iterations.sum) / n;
    // Mean of the squares minus the square of the mean: durations 2 and 4 have sum 6 and squares
    // 20, so 20 / 2 - 3 * 3 = 1. Rounding can push the difference of two nearly equal figures just
    // below zero, where sqrt would give NaN, so the result is then 0.
    const long double variance = static_cast<long double>(iterations.squares) / n - mean * mean;
    return variance > 0 ? std::sqrt(variance) : 0;
}

std::string formatLoopTimes(const LoopTimes& times) {
    const IterationTimes& it = times.iterations;
    std::string text;
    text.reserve(160);
    text += "start=";
    appendDecimal(text, static_cast<unsigned __int128>(times.first));
    text += " total=";
    appendDecimal(text, times.total());
    text += " n=";
    appendDecimal(text, static_cast<unsigned __int128>(it.count));
    text += " sum=";
    appendDecimal(text, it.sum);
    text += " min=";
    // The cast picks the signed overload; a plain 64-bit integer converts equally well to both and
    // the call would be ambiguous.
    appendDecimal(text, static_cast<__int128>(it.min));
    text += " mean=";
    appendQuotient(text, it.sum, it.count);
    text += " max=";
    appendDecimal(text, static_cast<__int128>(it.max));
    text += " sd=";
    appendThousandths(text, static_cast<__int128>(std::llroundl(durationDeviation(it) * 1000)));
    text += " slowest=";
    appendDecimal(text, static_cast<unsigned __int128>(it.slowest));
    text += " squares=";
    appendDecimal(text, it.squares);
    return text;
}

bool parseLoopTimes(const char* begin, const char* end, LoopTimes& times) {
    // The order must match names below, since one index serves the names, the values and the seen
    // flags.
    enum { Start, Total, Count, Sum, Min, Max, Slowest, Squares, Figures };
    static const char* const names[Figures] = {"start", "total", "n",       "sum",
                                               "min",   "max",   "slowest", "squares"};
    __int128 signedValue[Figures] = {};
    unsigned __int128 unsignedValue[Figures] = {};
    bool seen[Figures] = {};
    const char* p = begin;
    while (p != end) {
        while (p != end && *p == ' ')
            ++p;
        const char* word = p;
        while (p != end && *p != ' ')
            ++p;
        const char* equals = static_cast<const char*>(std::memchr(word, '=', p - word));
        // Skips words without '=', and also the empty word left by trailing spaces.
        if (!equals)
            continue;
        const std::size_t nameLength = static_cast<std::size_t>(equals - word);
        for (int f = 0; f < Figures; ++f) {
            // Comparing lengths first makes only a whole name match. Names not in the table, mean
            // and sd among them, match nothing and are passed over; a name given twice keeps its
            // last value.
            if (std::strlen(names[f]) != nameLength || std::memcmp(word, names[f], nameLength))
                continue;
            const bool isSigned = f == Total || f == Sum || f == Min || f == Max;
            if (isSigned ? !readInteger(equals + 1, p, signedValue[f])
                         : !readUnsigned(equals + 1, p, unsignedValue[f]))
                return false;
            seen[f] = true;
        }
    }
    for (bool figure : seen) {
        if (!figure)
            return false;
    }
    const auto fits64 = [](__int128 v) { return v >= INT64_MIN && v <= INT64_MAX; };
    // The readers accept 128 bits, so the ranges are checked before the narrowing casts below. The
    // slowest iteration is numbered from 1, hence at most count.
    if (unsignedValue[Start] > UINT64_MAX || unsignedValue[Count] > UINT64_MAX ||
        unsignedValue[Slowest] > unsignedValue[Count] || !fits64(signedValue[Min]) ||
        !fits64(signedValue[Max]))
        return false;
    LoopTimes read;
    read.first = static_cast<std::uint64_t>(unsignedValue[Start]);
    const __int128 total = signedValue[Total];
    // The total may be wider than 64 bits: last takes it modulo 2^64 and otherTotal the remainder,
    // so that the signed distance from first to last plus otherTotal is again the total read. With
    // first 100 and total 50, last is 150 and otherTotal 0; with total 2^64 + 5, last is first + 5
    // and otherTotal 2^64.
    read.last = read.first + static_cast<std::uint64_t>(total);
    read.otherTotal = total - static_cast<std::int64_t>(read.last - read.first);
    read.iterations.count = static_cast<std::uint64_t>(unsignedValue[Count]);
    read.iterations.sum = signedValue[Sum];
    read.iterations.min = static_cast<std::int64_t>(signedValue[Min]);
    read.iterations.max = static_cast<std::int64_t>(signedValue[Max]);
    read.iterations.slowest = static_cast<std::uint64_t>(unsignedValue[Slowest]);
    read.iterations.squares = unsignedValue[Squares];
    times = read;
    return true;
}
