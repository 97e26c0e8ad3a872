// The winning numbers of one card line, kept so that "is this one of them?"
// costs about the same however many there are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tally {

// Up to this many winning numbers are kept in input order and scanned from
// the start; that is the fastest lookup for the short lists of a typical
// card. Past it the numbers move into a hash set, so that a very wide line
// costs time in proportion to its length, not to the product of its lists.
inline constexpr std::size_t winning_scan_limit = 32;

struct WinningNumbers {
    std::array<std::uint64_t, winning_scan_limit> scanned{};
    std::size_t scanned_count = 0;
    bool hashed = false;
    // Open addressing with linear probing; 0 marks an empty slot, so the
    // number 0 itself is recorded in `has_zero`.
    std::vector<std::uint64_t> slots;
    std::size_t slots_used = 0;
    bool has_zero = false;
};

void add_winning_number(WinningNumbers& winning_numbers, std::uint64_t number);

bool is_winning_number(const WinningNumbers& winning_numbers, std::uint64_t number);

}  // namespace tally
