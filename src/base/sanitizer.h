// Whether this build runs under AddressSanitizer.
//
// Shortcuts that hide memory from the sanitizer (pooled objects, memory left to the system at
// exit) are taken only without it, so that the sanitized tests still see every object's
// bounds, lifetime and release.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRACOMP_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TRACOMP_UNDER_ASAN 1
#endif

#ifdef TRACOMP_UNDER_ASAN
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
