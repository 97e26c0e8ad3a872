// A small, fast, repeatable pseudo-random generator for generated inputs.
#pragma once

#include <cstdint>

namespace bench {

// xorshift64: the same seed always gives the same sequence.
inline std::uint64_t next_random(std::uint64_t& state) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

}  // namespace bench
