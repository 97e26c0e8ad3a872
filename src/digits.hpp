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

// The eight bytes at `bytes` less '0' each, the first in the lowest byte: a
// digit becomes its value. A byte below '0' borrows from the byte after it,
// so only the bytes after the first that is not a digit can be changed.
inline std::uint64_t eight_digit_values(const char* bytes) { return eight_bytes(bytes) - 0x3030303030303030; }

// Marks the bytes of `values`, from eight_digit_values, that were not the
// digits 0-9: zero if all eight were digits, else the high bit set in the
// lowest byte that was not one (the bytes above it may be marked wrongly). A
// digit's value is at most 9, so adding 0x76 leaves its high bit clear; any
// other value has its high bit set either before or after the addition, and
// the additions carry nothing out of the digits below it.
inline std::uint64_t not_digits(std::uint64_t values) {
    return ((values + 0x7676767676767676) | values) & 0x8080808080808080;
}

// The value of the `count` digits, 1 to 8, at the bottom of `values`, the
// first in the lowest byte. Moved to the top, they have zeros before them;
// then pairs, fours and the eight are joined, each lane ten, a hundred or ten
// thousand times its lower half plus its upper half.
inline std::uint64_t digits_value(std::uint64_t values, unsigned count) {
    values <<= 8 * (8 - count);
    values = ((values * (10 * 0x100 + 1)) >> 8) & 0x00FF00FF00FF00FF;
    values = ((values * (100 * 0x10000 + 1)) >> 16) & 0x0000FFFF0000FFFF;
    return (values * (10000 * 0x100000000 + 1)) >> 32;
}

// How many of the eight bytes, from the lowest, are digits, given their marks
// from not_digits; 8 if there are none.
inline unsigned leading_digits(std::uint64_t marks) { return static_cast<unsigned>(std::countr_zero(marks)) / 8; }

inline constexpr std::array<std::uint64_t, 9> powers_of_ten = {1,      10,      100,      1000,     10000,
                                                               100000, 1000000, 10000000, 100000000};

}  // namespace tally
