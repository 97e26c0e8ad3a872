// Decimal digits of a card line's numbers: one byte at a time, or eight.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tally {

// Above 9 for any byte that is not a digit.
inline unsigned digit_value(char digit) { return static_cast<unsigned>(static_cast<unsigned char>(digit)) - '0'; }

// Eight bytes of text from `bytes`, the first in the lowest byte of the word.
inline std::uint64_t eight_bytes(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// Marks the bytes of `word` that are not the digits 0-9: zero if all eight
// are digits, else nonzero in the lowest byte that is not one (the bytes
// above it may be marked wrongly). A byte is a digit if its high nibble is 3
// and adding 6 leaves it so; up to the first byte that is not a digit the
// additions carry nothing.
inline std::uint64_t not_digits(std::uint64_t word) {
    constexpr std::uint64_t high_nibbles = 0xF0F0F0F0F0F0F0F0;
    const std::uint64_t nibbles = (word & high_nibbles) | (((word + 0x0606060606060606) & high_nibbles) >> 4);
    return nibbles ^ 0x3333333333333333;
}

// The value of the `count` digits, 1 to 8, at the bottom of `word`, the
// first in the lowest byte. Moved to the top, they have zeros before them;
// then pairs, fours and the eight are joined, each lane ten, a hundred or ten
// thousand times its lower half plus its upper half.
inline std::uint64_t digits_value(std::uint64_t word, unsigned count) {
    word = (word << (8 * (8 - count))) & 0x0F0F0F0F0F0F0F0F;
    word = ((word * (10 * 0x100 + 1)) >> 8) & 0x00FF00FF00FF00FF;
    word = ((word * (100 * 0x10000 + 1)) >> 16) & 0x0000FFFF0000FFFF;
    return (word * (10000 * 0x100000000 + 1)) >> 32;
}

// How many of the bytes of a word, from the lowest, are digits, given its
// marks from not_digits; 8 if it has none.
inline unsigned leading_digits(std::uint64_t marks) { return static_cast<unsigned>(std::countr_zero(marks)) / 8; }

inline constexpr std::array<std::uint64_t, 9> powers_of_ten = {1,      10,      100,      1000,     10000,
                                                               100000, 1000000, 10000000, 100000000};

}  // namespace tally
