#include "winning_numbers.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <utility>

namespace tally {

namespace {

// Below this many numbers a comparison sort beats setting up the counts.
constexpr std::size_t radix_sort_minimum = 256;

// Distributes `numbers` into `out` by group, keeping their order within a
// group: `group_of` gives each a group below `group_count`, and `ends`, which
// holds group_count + 1 zeros, comes back with group g from out[ends[g]] up
// to out[ends[g + 1]]. Each group's count goes to ends[g + 1] and becomes the
// start of the group there; the distribution moves it on to the group's end,
// which is where the next group starts. Gives the size of the largest group.
template <typename GroupOf>
std::size_t distribute(std::span<const std::uint64_t> numbers, std::size_t group_count, GroupOf group_of,
                       std::size_t* ends, std::uint64_t* out) {
    for (const std::uint64_t number : numbers) ++ends[group_of(number) + 1];
    std::size_t offset = 0;
    std::size_t largest = 0;
    for (std::size_t group = 1; group <= group_count; ++group) {
        largest = std::max(largest, ends[group]);
        offset += std::exchange(ends[group], offset);
    }
    for (const std::uint64_t number : numbers) out[ends[group_of(number) + 1]++] = number;
    return largest;
}

// Sorts the `size` numbers at `numbers`, which agree in every bit from
// `end_bit` up, with `buffer` as room for as many: distributed by the digit
// below `end_bit`, then each group of equal digits by the next digit down,
// and groups too small for the counts to pay by a comparison sort. A digit
// has about as many values as there are numbers, up to 2^16: numbers spread
// evenly are then in groups of one or two after the first level, and the
// counts cost what the numbers do. Every level costs the same per number and
// there are at most eight, so the cost per number does not grow with the
// count, as a comparison sort's does.
void sort_below_bit(std::uint64_t* numbers, std::uint64_t* buffer, std::size_t size, unsigned end_bit) {
    if (size < radix_sort_minimum) {
        std::sort(numbers, numbers + size);
        return;
    }
    const unsigned digit_bits = std::min({static_cast<unsigned>(std::bit_width(size)) - 1, 16U, end_bit});
    const unsigned shift = end_bit - digit_bits;
    const std::uint64_t mask = (std::uint64_t{1} << digit_bits) - 1;
    const std::size_t digit_count = std::size_t{1} << digit_bits;
    std::vector<std::size_t> ends(digit_count + 1);
    distribute({numbers, size}, digit_count, [=](std::uint64_t number) { return (number >> shift) & mask; },
               ends.data(), buffer);
    std::copy(buffer, buffer + size, numbers);
    if (shift == 0) return;
    for (std::size_t digit = 0; digit < digit_count; ++digit) {
        const std::size_t start = ends[digit];
        const std::size_t end = ends[digit + 1];
        if (end - start > 2) {
            sort_below_bit(numbers + start, buffer + start, end - start, shift);
        } else if (end - start == 2 && numbers[start] > numbers[start + 1]) {
            std::swap(numbers[start], numbers[start + 1]);
        }
    }
}

// Sorts `numbers`, at least one, with `buffer` as room for as many.
void sort_with_buffer(std::span<std::uint64_t> numbers, std::uint64_t* buffer) {
    // Only the bits below the highest in which some number differs from the
    // first need sorting.
    std::uint64_t differing = 0;
    for (const std::uint64_t number : numbers) differing |= number ^ numbers.front();
    if (differing == 0) return;
    sort_below_bit(numbers.data(), buffer, numbers.size(), 64 - static_cast<unsigned>(std::countl_zero(differing)));
}

}  // namespace

void sort_numbers(std::span<std::uint64_t> numbers) {
    if (numbers.size() < radix_sort_minimum) {
        std::sort(numbers.begin(), numbers.end());
        return;
    }
    const auto buffer = std::make_unique_for_overwrite<std::uint64_t[]>(numbers.size());
    sort_with_buffer(numbers, buffer.get());
}

void add_large_winning_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (winning_numbers.large_room == 0) {
        if (winning_numbers.scanned_count < winning_scan_limit) {
            winning_numbers.scanned[winning_numbers.scanned_count++] = number;
            return;
        }
        // Room for every number the part can hold, taken but not touched:
        // pages that are never written cost no memory.
        winning_numbers.large_room = std::max(most_large_numbers(winning_numbers.part_length), winning_scan_limit + 1);
        winning_numbers.large = std::make_unique_for_overwrite<std::uint64_t[]>(winning_numbers.large_room);
        std::copy(winning_numbers.scanned.begin(), winning_numbers.scanned.end(), winning_numbers.large.get());
        winning_numbers.large_count = winning_scan_limit;
    } else {
        // Not reached while `most_large_numbers` holds; doubled all the same.
        auto grown = std::make_unique_for_overwrite<std::uint64_t[]>(2 * winning_numbers.large_room);
        std::copy_n(winning_numbers.large.get(), winning_numbers.large_count, grown.get());
        winning_numbers.large = std::move(grown);
        winning_numbers.large_room *= 2;
    }
    winning_numbers.large[winning_numbers.large_count++] = number;
}

void group_large_numbers(WinningNumbers& winning_numbers) {
    const std::span<std::uint64_t> large{winning_numbers.large.get(), winning_numbers.large_count};
    NumberGroups& groups = winning_numbers.groups;
    const auto [lowest, highest] = std::minmax_element(large.begin(), large.end());
    groups.lowest = *lowest;
    groups.span = *highest - *lowest;
    // At most as many groups as numbers, each of 2^shift values.
    const unsigned group_bits = static_cast<unsigned>(std::bit_width(large.size())) - 1;
    const unsigned span_bits = static_cast<unsigned>(std::bit_width(groups.span));
    groups.shift = span_bits > group_bits ? span_bits - group_bits : 0;
    const std::size_t group_count = static_cast<std::size_t>(groups.span >> groups.shift) + 1;
    groups.starts = std::make_unique<std::size_t[]>(group_count + 1);
    std::size_t* const starts = groups.starts.get();
    groups.numbers = std::make_unique_for_overwrite<std::uint64_t[]>(large.size());
    const std::size_t largest = distribute(
        large, group_count,
        [&](std::uint64_t number) { return static_cast<std::size_t>((number - groups.lowest) >> groups.shift); },
        starts, groups.numbers.get());
    // Groups too large to scan are sorted, with the numbers as they came as
    // the room the sort needs; then that room is given back.
    if (largest > group_scan_limit) {
        for (std::size_t group = 0; group < group_count; ++group) {
            const std::size_t size = starts[group + 1] - starts[group];
            if (size > group_scan_limit) sort_with_buffer({groups.numbers.get() + starts[group], size}, large.data());
        }
    }
    groups.in_order = large.size() >= in_order_lookup_minimum;
    winning_numbers.large.reset();
    winning_numbers.large_room = 0;
}

namespace {

// Whether `number`, of `small_number_limit` or more, is in its group.
bool is_in_group(const NumberGroups& groups, std::uint64_t number) {
    // Below the lowest, the difference wraps round to above the span.
    const std::uint64_t offset = number - groups.lowest;
    if (offset > groups.span) return false;
    const std::size_t group = static_cast<std::size_t>(offset >> groups.shift);
    const std::uint64_t* const numbers = groups.numbers.get();
    const std::size_t start = groups.starts[group];
    const std::size_t end = groups.starts[group + 1];
    if (end - start <= group_scan_limit) {
        // Most groups hold one or two numbers: a plain loop, not an unrolled
        // one, is what they want.
        for (std::size_t i = start; i != end; ++i) {
            if (numbers[i] == number) return true;
        }
        return false;
    }
    return std::binary_search(numbers + start, numbers + end, number);
}

// Keeps an own number for the lookup in order. Apart from the lookups, so
// that they keep no registers for the vector's growth.
__attribute__((noinline)) void keep_own_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    std::vector<std::uint64_t>& kept = winning_numbers.kept_own_numbers;
    // Reserved, not touched, as `large` is.
    if (kept.empty()) kept.reserve(most_large_numbers(winning_numbers.part_length));
    kept.push_back(number);
}

}  // namespace

std::uint64_t count_large_own_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (winning_numbers.groups.numbers == nullptr) {
        const auto* begin = winning_numbers.scanned.data();
        const auto* end = begin + winning_numbers.scanned_count;
        return std::find(begin, end, number) != end ? 1 : 0;
    }
    if (winning_numbers.groups.in_order) {
        keep_own_number(winning_numbers, number);
        return 0;
    }
    return is_in_group(winning_numbers.groups, number) ? 1 : 0;
}

std::uint64_t look_up_kept_own_numbers(WinningNumbers& winning_numbers) {
    std::vector<std::uint64_t>& kept = winning_numbers.kept_own_numbers;
    sort_numbers(kept);
    std::uint64_t match_count = 0;
    for (const std::uint64_t number : kept) match_count += is_in_group(winning_numbers.groups, number) ? 1 : 0;
    return match_count;
}

}  // namespace tally
