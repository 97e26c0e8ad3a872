// What the AVX2 code of the line index and of the number kernel shares. Only
// built for x86-64; the functions run only where the processor has AVX2.
#pragma once

#ifndef __x86_64__
#error "the AVX2 code is x86-64 code: build with TALLY_VECTOR_CODE=0 on other targets"
#endif

#include <immintrin.h>

#include <cstdint>

// The AVX2 code uses BMI1 and BMI2 beside AVX2. A processor may have AVX2
// without them (some emulated ones do), so the check at start-up asks for
// all three.
#define TALLY_AVX2 __attribute__((target("avx2,bmi,bmi2")))

namespace tally::avx2 {

TALLY_AVX2 inline __m256i load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }

TALLY_AVX2 inline std::uint32_t bits_of(__m256i mask) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask)); }

// The top bits of the 64 bytes of `low` and `high`, the first in bit 0.
TALLY_AVX2 inline std::uint64_t bits_of(__m256i low, __m256i high) {
    return bits_of(low) | (std::uint64_t{bits_of(high)} << 32);
}

}  // namespace tally::avx2
