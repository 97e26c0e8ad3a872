// Checked arithmetic: an overflow ends the run, it never wraps around.
#pragma once

#include <cstdint>

#include "failure.hpp"

namespace tally {

template <typename Integer>
Integer checked_add(Integer a, Integer b) {
    Integer sum;
    if (__builtin_add_overflow(a, b, &sum)) fail("attempt to add with overflow");
    return sum;
}

// 2 to the power `exponent`, for exponents 0 to 63.
inline std::uint64_t checked_power_of_two(std::uint64_t exponent) {
    if (exponent >= 64) fail("attempt to multiply with overflow");
    return std::uint64_t{1} << exponent;
}

}  // namespace tally
