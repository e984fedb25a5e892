// Asking for a cache line ahead of writing it.
//
// The compiler's write prefetch, for the baseline x86-64 it targets, fetches the line only for
// reading: a store to a line another core holds then still waits for that core to give it up,
// and enough such stores fill the store buffer and stall everything behind them. The
// instruction that fetches for writing is there on every x86-64 processor this runs on (older
// ones take it for a no-op).
#pragma once

inline void prefetchForWrite(const void* address) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}
