// A small, fast, repeatable pseudo-random generator for generated inputs:
// the benchmarks' decks and the tests' alike.
#pragma once

#include <cstdint>

namespace bench {

// xorshift64: the same seed always gives the same sequence.
struct RandomNumbers {
    std::uint64_t state;
    std::uint64_t operator()() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

}  // namespace bench
