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
    std::vector<std::size_t> ends(std::size_t{1} << digit_bits);
    for (std::size_t i = 0; i < size; ++i) ++ends[(numbers[i] >> shift) & mask];
    // Each digit's count becomes the start of its group, and the
    // distribution moves it on to the group's end.
    std::size_t offset = 0;
    for (std::size_t& end : ends) offset += std::exchange(end, offset);
    for (std::size_t i = 0; i < size; ++i) buffer[ends[(numbers[i] >> shift) & mask]++] = numbers[i];
    std::copy(buffer, buffer + size, numbers);
    if (shift == 0) return;
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        if (end - start > 2) {
            sort_below_bit(numbers + start, buffer + start, end - start, shift);
        } else if (end - start == 2 && numbers[start] > numbers[start + 1]) {
            std::swap(numbers[start], numbers[start + 1]);
        }
        start = end;
    }
}

}  // namespace

void sort_numbers(std::vector<std::uint64_t>& numbers) {
    const std::size_t size = numbers.size();
    if (size < radix_sort_minimum) {
        std::sort(numbers.begin(), numbers.end());
        return;
    }
    // Only the bits below the highest in which some number differs from the
    // first need sorting.
    std::uint64_t differing = 0;
    for (const std::uint64_t number : numbers) differing |= number ^ numbers.front();
    if (differing == 0) return;
    const auto buffer = std::make_unique_for_overwrite<std::uint64_t[]>(size);
    sort_below_bit(numbers.data(), buffer.get(), size, 64 - static_cast<unsigned>(std::countl_zero(differing)));
}

void add_large_winning_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (!winning_numbers.sorted.empty()) {
        winning_numbers.sorted.push_back(number);
        return;
    }
    if (winning_numbers.scanned_count < winning_scan_limit) {
        winning_numbers.scanned[winning_numbers.scanned_count++] = number;
        return;
    }
    // Reserved, not touched: pages that are never written cost no memory.
    winning_numbers.sorted.reserve(most_large_numbers(winning_numbers.part_length));
    winning_numbers.sorted.assign(winning_numbers.scanned.begin(), winning_numbers.scanned.end());
    winning_numbers.sorted.push_back(number);
}

namespace {

// Keeps an own number for the merge with the sorted winning numbers. Apart
// from the scan, so that the scan keeps no registers for the vector's growth.
__attribute__((noinline)) void defer_own_number(MyNumbers& my_numbers, std::uint64_t number) {
    if (my_numbers.deferred.empty()) my_numbers.deferred.reserve(most_large_numbers(my_numbers.part_length));
    my_numbers.deferred.push_back(number);
}

}  // namespace

void add_large_own_number(const WinningNumbers& winning_numbers, MyNumbers& my_numbers, std::uint64_t number) {
    if (!winning_numbers.sorted.empty()) {
        defer_own_number(my_numbers, number);
        return;
    }
    const auto* begin = winning_numbers.scanned.data();
    const auto* end = begin + winning_numbers.scanned_count;
    if (std::find(begin, end, number) != end) ++my_numbers.match_count;
}

std::uint64_t count_own_matches(const WinningNumbers& winning_numbers, MyNumbers& my_numbers) {
    // Both lists sorted: one pass over each. Equal own numbers are each
    // counted; equal winning numbers are passed over together.
    if (my_numbers.deferred.empty()) return my_numbers.match_count;
    sort_numbers(my_numbers.deferred);
    std::uint64_t match_count = my_numbers.match_count;
    auto winning = winning_numbers.sorted.begin();
    for (const std::uint64_t number : my_numbers.deferred) {
        while (winning != winning_numbers.sorted.end() && *winning < number) ++winning;
        if (winning == winning_numbers.sorted.end()) break;
        if (*winning == number) ++match_count;
    }
    return match_count;
}

}  // namespace tally
