// Bit masks of a window of 64 bytes of text, a bit a byte (the first byte in
// bit 0), made with 16-byte vectors: Advanced SIMD, which every arm64 has,
// and on x86 (x86-64 and i386 alike) SSSE3 and POPCNT, which the code asks
// for with TALLY_WINDOW_TARGET and runs only where the processor has them
// (reading_choice.cpp). Each function reads the 64 bytes at `at` and nothing
// else, unless it says so. Other machines have no such code
// (TALLY_WINDOW_CODE is 0 there, as in a build without the portable
// reading): words of eight bytes cost more than the plain reading's byte
// steps, 3,073 instructions a typical line against 1,649 on s390x, whose
// vector facility Debian's baseline lacks; and g++ takes no code of the
// default target inline into code built for a z13, whose vector ABI differs,
// so such code would need a file of its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "number_windows.hpp"

#if !TALLY_PORTABLE_CODE
#define TALLY_WINDOW_CODE 0
#elif defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define TALLY_WINDOW_CODE 1
#define TALLY_WINDOW_TARGET __attribute__((target("sse2,ssse3,popcnt")))
#elif defined(__aarch64__)
#include <arm_neon.h>
#define TALLY_WINDOW_CODE 1
#define TALLY_WINDOW_TARGET
#else
#define TALLY_WINDOW_CODE 0
#endif

#if TALLY_WINDOW_CODE

// On i386 the compiler warns that a function returning a vector without SSE
// would pass it differently: these are all inline, in code built for SSE.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace tally::window {

// Sixteen bytes, in the compilers' portable vector type: a comparison of two
// gives 0xFF in the bytes where it holds and 0 elsewhere.
using Bytes = std::uint8_t __attribute__((vector_size(16)));

TALLY_WINDOW_TARGET inline Bytes load(const char* at) {
    Bytes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

TALLY_WINDOW_TARGET inline Bytes splat(std::uint8_t byte) { return Bytes{} + byte; }

// The bits of four masks of 0xFF and 0 bytes, the 64 bytes in order.
TALLY_WINDOW_TARGET inline std::uint64_t bits_of(Bytes m0, Bytes m1, Bytes m2, Bytes m3) {
#if defined(__x86_64__) || defined(__i386__)
    const auto bits = [](Bytes mask)
                          TALLY_WINDOW_TARGET { return std::uint64_t(unsigned(_mm_movemask_epi8(__m128i(mask)))); };
    return bits(m0) | bits(m1) << 16 | bits(m2) << 32 | bits(m3) << 48;
#else
    // Advanced SIMD has no byte mask: each byte keeps its bit's weight, and
    // three rounds of pairwise sums gather eight bytes' weights into one.
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t low = vpaddq_u8(vandq_u8(uint8x16_t(m0), weights), vandq_u8(uint8x16_t(m1), weights));
    const uint8x16_t high = vpaddq_u8(vandq_u8(uint8x16_t(m2), weights), vandq_u8(uint8x16_t(m3), weights));
    const uint8x16_t all = vpaddq_u8(low, high);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
#endif
}

// The position of the first byte equal to `byte` of the 16 at `at`, or 16
// if there is none.
TALLY_WINDOW_TARGET inline unsigned first_of_16(const char* at, char byte) {
    const Bytes equal = Bytes(load(at) == splat(static_cast<std::uint8_t>(byte)));
#if defined(__x86_64__) || defined(__i386__)
    return static_cast<unsigned>(std::countr_zero(unsigned(_mm_movemask_epi8(__m128i(equal))) | 0x10000U));
#else
    // A narrowing shift keeps four bits of each byte's mask.
    const std::uint64_t nibbles =
        vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(uint8x16_t(equal)), 4)), 0);
    return nibbles != 0 ? static_cast<unsigned>(std::countr_zero(nibbles)) / 4 : 16;
#endif
}

template <typename Test>
TALLY_WINDOW_TARGET inline std::uint64_t bits_where(const char* at, Test test) {
    return bits_of(test(load(at)), test(load(at + 16)), test(load(at + 32)), test(load(at + 48)));
}

// The bytes equal to `byte`.
TALLY_WINDOW_TARGET inline std::uint64_t equal_bits(const char* at, char byte) {
    const Bytes wanted = splat(static_cast<std::uint8_t>(byte));
    return bits_where(at, [&](Bytes bytes) TALLY_WINDOW_TARGET { return Bytes(bytes == wanted); });
}

// The digits 0-9.
TALLY_WINDOW_TARGET inline std::uint64_t digit_bits(const char* at) {
    return bits_where(at, [](Bytes bytes) TALLY_WINDOW_TARGET { return Bytes(bytes - splat('0') <= splat(9)); });
}

// The ASCII white space but the space: tab, line feed, vertical tab, form
// feed and carriage return.
TALLY_WINDOW_TARGET inline std::uint64_t ascii_white_space_bits(const char* at) {
    return bits_where(at, [](Bytes bytes) TALLY_WINDOW_TARGET { return Bytes(bytes - splat('\t') <= splat(4)); });
}

// The bytes from 0x80 up: those of characters beyond ASCII. On x86 a
// window without one, as most are, is told by one byte mask of its bytes
// OR-ed together (23 instructions fewer a line of twenty-digit numbers on
// x86-64, 222 on i386); on arm64 the mask of a vector costs as much as that
// of four.
TALLY_WINDOW_TARGET inline std::uint64_t high_bits(const char* at) {
#if defined(__x86_64__) || defined(__i386__)
    const Bytes all = load(at) | load(at + 16) | load(at + 32) | load(at + 48);
    if (_mm_movemask_epi8(__m128i(all)) == 0) return 0;
#endif
    return bits_where(at, [](Bytes bytes) TALLY_WINDOW_TARGET { return Bytes(bytes >= splat(0x80)); });
}

// The bytes of `table` at the low four bits of `indices`; where an index is
// 0x80 or more, 0 on x86 (a byte shuffle reads those bits and bit 7 alone).
TALLY_WINDOW_TARGET inline Bytes look_up(Bytes table, Bytes indices) {
#if defined(__x86_64__) || defined(__i386__)
    return Bytes(_mm_shuffle_epi8(__m128i(table), __m128i(indices)));
#else
    return Bytes(vqtbl1q_u8(uint8x16_t(table), uint8x16_t(indices & 15)));
#endif
}

// Stores in `values` the value of each byte that is a digit, plus ten times
// that of the byte before it where that is one too: for the last digit of a
// number of one or two digits, the number. The byte before is looked up by
// its low four bits, where '0' to '9' give 0 to 90 and the other bytes that
// may stand before a number give 0: a space, ':', '|', '+', the 0xA0 of a
// no-break space and the ASCII white space, but for the tab, which gives 90.
// Reads the byte before the window too.
TALLY_WINDOW_TARGET inline void digit_pair_values(const char* at, std::uint8_t* values) {
    const Bytes tens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0};
    for (std::size_t offset = 0; offset < size; offset += sizeof(Bytes)) {
        const Bytes sum = load(at + offset) - splat('0') + look_up(tens, load(at + offset - 1));
        std::memcpy(values + offset, &sum, sizeof sum);
    }
}

}  // namespace tally::window

#pragma GCC diagnostic pop

#endif
