// Matching the own numbers of one card line against its winning numbers, at
// a cost that grows with the length of the line, not with the product of its
// two lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tally {

// Numbers below this are looked up in a table: a typical card's numbers all
// are, and a table is the cheapest lookup there is. Every number of up to
// three digits is one.
inline constexpr std::uint64_t small_number_limit = 1024;

// Up to this many larger winning numbers are kept in input order and scanned
// from the start for every own number, the fastest lookup for short lists.
// Past it, the larger numbers of both lists are sorted and merged once.
inline constexpr std::size_t winning_scan_limit = 32;

// The most numbers of `small_number_limit` or more that a part of `length`
// bytes can hold: each has four digits or more, and all but the last are
// followed by a space.
inline std::size_t most_large_numbers(std::size_t length) { return length / 5 + 1; }

// The small winning numbers of the line being read, in a table kept from
// line to line (8 KiB): a number is one if its entry holds the line's stamp,
// so a line starts without clearing anything, and each of its numbers costs
// a store or a comparison. Every line takes the next stamp, and 64 bits of
// them never come round again; the entries start at 0, which no line has.
struct SmallNumberTable {
    std::array<std::uint64_t, small_number_limit> stamps{};
    std::uint64_t last_stamp = 0;
};

// The table of the thread's card lines.
inline thread_local SmallNumberTable small_number_table;

struct WinningNumbers {
    std::size_t part_length = 0;  // of the winning part, to size `sorted` once
    // The thread's table, held here: reaching it through this reference costs
    // fewer instructions a number than its thread-local address at each use
    // (measured: 30 a typical line). A line takes its stamp when it starts.
    SmallNumberTable& small = small_number_table;
    std::uint64_t stamp = ++small_number_table.last_stamp;  // this line's, in `small`
    std::array<std::uint64_t, winning_scan_limit> scanned;  // the first scanned_count are set
    std::size_t scanned_count = 0;
    std::vector<std::uint64_t> sorted;  // all the larger numbers, once there are too many to scan
};

// The own numbers whose lookup waits for the sorted winning numbers.
struct MyNumbers {
    std::size_t part_length = 0;    // of the own part, to size `deferred` once
    std::uint64_t match_count = 0;  // matches found so far
    std::vector<std::uint64_t> deferred;
};

// Sorts `numbers` ascending, in time linear in their count for long lists.
void sort_numbers(std::vector<std::uint64_t>& numbers);

void add_large_winning_number(WinningNumbers& winning_numbers, std::uint64_t number);

// Called once all winning numbers are added, before the first own number.
inline void finish_winning_numbers(WinningNumbers& winning_numbers) {
    if (!winning_numbers.sorted.empty()) sort_numbers(winning_numbers.sorted);
}

void add_large_own_number(const WinningNumbers& winning_numbers, MyNumbers& my_numbers, std::uint64_t number);

// The number of own numbers that are winning numbers, each occurrence counted.
std::uint64_t count_own_matches(const WinningNumbers& winning_numbers, MyNumbers& my_numbers);

inline void add_winning_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (number < small_number_limit) {
        winning_numbers.small.stamps[number] = winning_numbers.stamp;
        return;
    }
    add_large_winning_number(winning_numbers, number);
}

inline void add_own_number(const WinningNumbers& winning_numbers, MyNumbers& my_numbers, std::uint64_t number) {
    if (number < small_number_limit) {
        my_numbers.match_count += winning_numbers.small.stamps[number] == winning_numbers.stamp ? 1 : 0;
        return;
    }
    add_large_own_number(winning_numbers, my_numbers, number);
}

}  // namespace tally
