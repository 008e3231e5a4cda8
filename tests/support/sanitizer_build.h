// Whether this test program runs under AddressSanitizer: GCC says so with
// __SANITIZE_ADDRESS__, clang through __has_feature.
#pragma once

namespace krv_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_sanitizer = true;
#else
inline constexpr bool address_sanitizer = false;
#endif
#else
inline constexpr bool address_sanitizer = false;
#endif

}  // namespace krv_test
