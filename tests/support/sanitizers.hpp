// Whether this build runs under AddressSanitizer, which reserves far more
// address space than any limit a test would set and reports an impossible
// allocation itself.
#pragma once

namespace tally::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
inline constexpr bool address_sanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool address_sanitizer = false;
#endif

}  // namespace tally::testing
