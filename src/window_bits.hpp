// Bit masks of a window of 64 bytes of text, a bit a byte (the first byte in
// bit 0), made with what every processor of the target has without asking:
// 16-byte vectors on x86-64 (SSE2) and arm64 (Advanced SIMD), and elsewhere
// a machine word of bytes at a time. Each function reads the 64 bytes at
// `at` and nothing else, unless it says so.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// TALLY_WINDOW_SHUFFLE: the vectors have a byte shuffle, a lookup of 16
// bytes at once in a table of 16: arm64's is there always; x86-64's is SSSE3,
// which code that uses it asks for with TALLY_SHUFFLE_TARGET, beside POPCNT,
// and runs only where the processor has both.
#if defined(__SSE2__)
#include <tmmintrin.h>
#define TALLY_WINDOW_VECTORS 1
#define TALLY_WINDOW_SHUFFLE 1
#define TALLY_SHUFFLE_TARGET __attribute__((target("ssse3,popcnt")))
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#define TALLY_WINDOW_VECTORS 1
#define TALLY_WINDOW_SHUFFLE 1
#define TALLY_SHUFFLE_TARGET
#else
#define TALLY_WINDOW_VECTORS 0
#define TALLY_WINDOW_SHUFFLE 0
#define TALLY_SHUFFLE_TARGET
#endif

namespace tally::window {

inline constexpr std::size_t size = 64;

#if TALLY_WINDOW_VECTORS

// Sixteen bytes, in the compilers' portable vector type: a comparison of two
// gives 0xFF in the bytes where it holds and 0 elsewhere.
using Bytes = std::uint8_t __attribute__((vector_size(16)));

inline Bytes load(const char* at) {
    Bytes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

inline Bytes splat(std::uint8_t byte) { return Bytes{} + byte; }

// The bits of four masks of 0xFF and 0 bytes, the 64 bytes in order.
inline std::uint64_t bits_of(Bytes m0, Bytes m1, Bytes m2, Bytes m3) {
#if defined(__SSE2__)
    const auto bits = [](Bytes mask) { return std::uint64_t(unsigned(_mm_movemask_epi8(__m128i(mask)))); };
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

template <typename Test>
inline std::uint64_t bits_where(const char* at, Test test) {
    return bits_of(test(load(at)), test(load(at + 16)), test(load(at + 32)), test(load(at + 48)));
}

// The bytes equal to `byte`.
inline std::uint64_t equal_bits(const char* at, char byte) {
    const Bytes wanted = splat(static_cast<std::uint8_t>(byte));
    return bits_where(at, [&](Bytes bytes) { return Bytes(bytes == wanted); });
}

// The digits 0-9.
inline std::uint64_t digit_bits(const char* at) {
    return bits_where(at, [](Bytes bytes) { return Bytes(bytes - splat('0') <= splat(9)); });
}

// The bytes from 0x80 up: those of characters beyond ASCII.
inline std::uint64_t high_bits(const char* at) {
    return bits_where(at, [](Bytes bytes) { return Bytes(bytes >= splat(0x80)); });
}

// The bytes of `table` at `indices`, each below 16.
TALLY_SHUFFLE_TARGET inline Bytes look_up(Bytes table, Bytes indices) {
#if defined(__SSE2__)
    return Bytes(_mm_shuffle_epi8(__m128i(table), __m128i(indices)));
#else
    return Bytes(vqtbl1q_u8(uint8x16_t(table), uint8x16_t(indices)));
#endif
}

// Stores in `values` the value of each byte that is a digit, plus ten times
// that of the byte before it where that is one too: for the last digit of a
// number of one or two digits, the number. The byte before is looked up by
// its low four bits, where '0' to '9' give 0 to 90 and a space, ':' and '|'
// (the other bytes that may stand before a number) give 0; other bytes give
// what they give. Reads the byte before the window too.
TALLY_SHUFFLE_TARGET inline void digit_pair_values(const char* at, std::uint8_t* values) {
    const Bytes tens = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0};
    for (std::size_t offset = 0; offset < size; offset += sizeof(Bytes)) {
        const Bytes sum = load(at + offset) - splat('0') + look_up(tens, load(at + offset - 1) & 15);
        std::memcpy(values + offset, &sum, sizeof sum);
    }
}

#else

// A machine word of bytes, the first byte of the text in its lowest byte on
// every machine, so that bit i of a mask is byte i of the window.
using Word = std::uintptr_t;
inline constexpr std::size_t word_bytes = sizeof(Word);
inline constexpr Word ones = ~Word{0} / 0xFF;  // 0x01 in every byte
inline constexpr Word high = ones * 0x80;

inline Word load_word(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word) >> (64 - 8 * word_bytes);
    return word;
}

// The high bit of each byte of `marks` (its only bits), gathered into the
// low bits of a mask: multiplied by a sum of powers of two that moves the
// bit of byte k to the top byte's bit k, with no two products on one bit.
inline std::uint64_t gather(Word marks) {
    constexpr Word spread = [] {
        Word sum = 0;
        for (std::size_t k = 0; k < word_bytes; ++k) sum |= Word{1} << (8 * word_bytes - word_bytes - 7 * k);
        return sum;
    }();
    return ((marks >> 7) * spread) >> (8 * word_bytes - word_bytes);
}

// The high bit of each byte of `word` equal to `byte`, and no other bit.
// Adding 0x7F to the low seven bits of a byte carries into its high bit
// unless they are all 0, and no carry crosses into the next byte.
inline Word equal_marks(Word word, char byte) {
    const Word differ = word ^ (ones * static_cast<std::uint8_t>(byte));
    return ~(((differ & ~high) + ~high) | differ) & high;
}

// The high bit of each byte of `word` that is a digit.
inline Word digit_marks(Word word) {
    const Word low_seven = word & ~high;
    return (low_seven + ones * (0x80 - '0')) & ~(low_seven + ones * (0x80 - '9' - 1)) & ~word & high;
}

template <typename Marks>
inline std::uint64_t bits_where(const char* at, Marks marks) {
    std::uint64_t bits = 0;
    for (std::size_t offset = 0; offset < size; offset += word_bytes) bits |= gather(marks(load_word(at + offset))) << offset;
    return bits;
}

inline std::uint64_t equal_bits(const char* at, char byte) {
    return bits_where(at, [&](Word word) { return equal_marks(word, byte); });
}

inline std::uint64_t digit_bits(const char* at) { return bits_where(at, digit_marks); }

inline std::uint64_t high_bits(const char* at) {
    return bits_where(at, [](Word word) { return word & high; });
}

inline void digit_pair_values(const char* at, std::uint8_t* values) {
    for (std::size_t offset = 0; offset < size; offset += word_bytes) {
        const Word before = load_word(at + offset - 1);
        const Word marks = digit_marks(before);
        const Word tens = before & (ones * 0x0F) & (marks - (marks >> 7) + marks);
        Word sum = (load_word(at + offset) & (ones * 0x0F)) + (tens << 3) + (tens << 1);
        if constexpr (std::endian::native == std::endian::big) sum = __builtin_bswap64(sum) >> (64 - 8 * word_bytes);
        std::memcpy(values + offset, &sum, sizeof sum);
    }
}

#endif

}  // namespace tally::window
