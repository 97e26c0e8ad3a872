// The winning numbers of one card line, kept so that "is this one of them?"
// costs about the same however many there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tally {

// Numbers below this are kept as bits: a typical card's numbers all are, and
// a bit test is the cheapest lookup there is.
inline constexpr std::uint64_t small_number_limit = 256;

// Up to this many larger winning numbers are kept in input order and scanned
// from the start, the fastest lookup for short lists. Past it they move into
// a hash set, so that a very wide line costs time in proportion to its
// length, not to the product of its two lists.
inline constexpr std::size_t winning_scan_limit = 32;

struct WinningNumbers {
    std::array<std::uint64_t, small_number_limit / 64> small_bits{};
    std::array<std::uint64_t, winning_scan_limit> scanned;  // the first scanned_count are set
    std::size_t scanned_count = 0;
    bool hashed = false;
    // Open addressing with linear probing over the larger numbers only, so
    // 0 can mark an empty slot.
    std::vector<std::uint64_t> slots;
    std::size_t slots_used = 0;
};

void add_large_winning_number(WinningNumbers& winning_numbers, std::uint64_t number);

bool is_large_winning_number(const WinningNumbers& winning_numbers, std::uint64_t number);

inline void add_winning_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (number < small_number_limit) {
        winning_numbers.small_bits[number / 64] |= std::uint64_t{1} << (number % 64);
        return;
    }
    add_large_winning_number(winning_numbers, number);
}

inline bool is_winning_number(const WinningNumbers& winning_numbers, std::uint64_t number) {
    if (number < small_number_limit) return (winning_numbers.small_bits[number / 64] >> (number % 64)) & 1;
    if (winning_numbers.scanned_count == 0 && !winning_numbers.hashed) return false;
    return is_large_winning_number(winning_numbers, number);
}

}  // namespace tally
