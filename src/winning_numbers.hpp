// Matching the own numbers of one card line against its winning numbers, at
// a cost that grows with the length of the line, not with the product of its
// two lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tally {

// Numbers below this are looked up in a table: a typical card's numbers all
// are, and a table is the cheapest lookup there is. Every number of up to
// three digits is one.
inline constexpr std::uint64_t small_number_limit = 1024;

// Up to this many larger winning numbers are kept in input order and scanned
// from the start for every own number, the fastest lookup for short lists.
// Past it, they are put in groups by value, and an own number looks in its
// group only.
inline constexpr std::size_t winning_scan_limit = 32;

// Groups of up to this many numbers are scanned; larger ones are sorted and
// searched by halves.
inline constexpr std::size_t group_scan_limit = 8;

// From this many larger winning numbers on, their groups outgrow the caches,
// and looking the own numbers up as they come would miss them at nearly every
// number: the larger own numbers are kept, sorted, and looked up when the
// line is read, lowest first, which walks the groups in order.
inline constexpr std::size_t in_order_lookup_minimum = std::size_t{1} << 17;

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

// The larger winning numbers of a line that has too many to scan, in groups
// of neighbouring values: a number's group is (number - lowest) >> shift,
// and there are about as many groups as numbers, so a group of numbers
// spread evenly holds one or two.
struct NumberGroups {
    std::uint64_t lowest = 0;
    std::uint64_t span = 0;  // the highest number less the lowest
    unsigned shift = 0;
    std::unique_ptr<std::uint64_t[]> numbers;  // group by group
    std::unique_ptr<std::size_t[]> starts;     // group g is numbers[starts[g]] up to numbers[starts[g + 1]]
    bool in_order = false;                     // the larger own numbers are kept for the lookup in order
};

struct WinningNumbers {
    std::size_t part_length = 0;  // of the text after the ':', to size `large` and the kept numbers once
    // The thread's table, held here: reaching it through this reference costs
    // fewer instructions a number than its thread-local address at each use
    // (measured: 30 a typical line). A line takes its stamp when it starts.
    SmallNumberTable& small = small_number_table;
    std::uint64_t stamp = ++small_number_table.last_stamp;  // this line's, in `small`
    std::array<std::uint64_t, winning_scan_limit> scanned;  // the first scanned_count are set
    std::size_t scanned_count = 0;
    // All the larger numbers, once there are too many to scan: room for as
    // many as the part can hold is taken when the scan's limit is passed, and
    // given back once they are in groups.
    std::unique_ptr<std::uint64_t[]> large;
    std::size_t large_count = 0;
    std::size_t large_room = 0;
    NumberGroups groups;  // made from `large` when the winning part ends
    std::vector<std::uint64_t> kept_own_numbers;  // for the lookup in order
};

// Sorts `numbers` ascending, in time linear in their count for long lists.
void sort_numbers(std::span<std::uint64_t> numbers);

// Takes the larger numbers that do not go straight into `large`.
void add_large_winning_number(WinningNumbers& winning_numbers, std::uint64_t number);

void group_large_numbers(WinningNumbers& winning_numbers);

// Called once all winning numbers are added, before the first own number.
inline void finish_winning_numbers(WinningNumbers& winning_numbers) {
    if (winning_numbers.large_count != 0) group_large_numbers(winning_numbers);
}

// count_own_number for a number of `small_number_limit` or more: looked up
// in the scanned numbers or in its group, or kept.
std::uint64_t count_large_own_number(WinningNumbers& winning_numbers, std::uint64_t number);

std::uint64_t look_up_kept_own_numbers(WinningNumbers& winning_numbers);

// The matches among the own numbers that count_own_number kept.
inline std::uint64_t count_kept_own_numbers(WinningNumbers& winning_numbers) {
    return winning_numbers.kept_own_numbers.empty() ? 0 : look_up_kept_own_numbers(winning_numbers);
}

inline void add_winning_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (number < small_number_limit) {
        winning_numbers.small.stamps[number] = winning_numbers.stamp;
    } else if (winning_numbers.large_count < winning_numbers.large_room) {
        winning_numbers.large[winning_numbers.large_count++] = number;
    } else {
        add_large_winning_number(winning_numbers, number);
    }
}

// 1 if the own number `number` is a winning number, else 0; 0 too for a
// larger own number that is kept for the lookup in order.
inline std::uint64_t count_own_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (number < small_number_limit) return winning_numbers.small.stamps[number] == winning_numbers.stamp ? 1 : 0;
    return count_large_own_number(winning_numbers, number);
}

}  // namespace tally
