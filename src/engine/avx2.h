// Whether the 256-bit vectors of the processor may be used: the key scans are built for them
// beside the baseline, and chosen at run time.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TRACOMP_AVX2 1
#include <immintrin.h>

inline bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
