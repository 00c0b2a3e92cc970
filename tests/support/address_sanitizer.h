// Whether the tests run under AddressSanitizer, which reserves terabytes of
// address space for its shadow memory and keeps freed memory in quarantine:
// tests of address-space limits and peak memory skip themselves then, and
// the plain build runs them.
#pragma once

namespace pixelvane {

// GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__clang__)
inline constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace pixelvane
