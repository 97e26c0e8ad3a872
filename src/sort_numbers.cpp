#include "sort_numbers.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tally {

namespace {

// Below this many numbers a comparison sort beats setting up the counts.
constexpr std::size_t radix_sort_minimum = 256;

// The most values a digit has: 2^16, but 2^11 for lists of more than 2^18
// numbers (2 MiB), which outgrow the caches, so that the counts and the
// places the numbers go to stay in them. With 2^16 a line of 2,000,000
// numbers a side took 248 ms against 222 (processor time of the whole run),
// in one level whose stores went all over 16 MB; shorter lists, which fit,
// cost fewer instructions in fewer levels.
constexpr unsigned digit_bits_for(std::size_t size) { return size > (std::size_t{1} << 18) ? 11 : 16; }

// Sorts the `size` numbers at `numbers`, which agree in every bit from
// `end_bit` up, with `buffer` as room for as many: distributed by the digit
// below `end_bit`, then each group of equal digits by the next digit down,
// and groups too small for the counts to pay by a comparison sort. A digit
// has about as many values as there are numbers, up to digit_bits_for:
// numbers spread evenly are then in small groups after a level or two, and
// the counts cost what the numbers do. Every level costs the same per number
// and there are at most six, so the cost per number does not grow with the
// count, as a comparison sort's does.
void sort_below_bit(std::uint64_t* numbers, std::uint64_t* buffer, std::size_t size, unsigned end_bit) {
    if (size < radix_sort_minimum) {
        std::sort(numbers, numbers + size);
        return;
    }
    const unsigned digit_bits =
        std::min({static_cast<unsigned>(std::bit_width(size)) - 1, digit_bits_for(size), end_bit});
    const unsigned shift = end_bit - digit_bits;
    const std::size_t digit_count = std::size_t{1} << digit_bits;
    const auto digit_of = [=](std::uint64_t number) { return (number >> shift) & (digit_count - 1); };
    // Each digit's count goes to bounds[digit + 1], where it becomes the start
    // of the digit's group; the distribution moves it on to the group's end,
    // which is where the next group starts.
    std::vector<std::size_t> bounds(digit_count + 1);
    for (std::size_t i = 0; i < size; ++i) ++bounds[digit_of(numbers[i]) + 1];
    std::size_t offset = 0;
    for (std::size_t digit = 1; digit <= digit_count; ++digit) offset += std::exchange(bounds[digit], offset);
    for (std::size_t i = 0; i < size; ++i) buffer[bounds[digit_of(numbers[i]) + 1]++] = numbers[i];
    std::copy(buffer, buffer + size, numbers);
    if (shift == 0) return;
    for (std::size_t digit = 0; digit < digit_count; ++digit) {
        const std::size_t start = bounds[digit];
        const std::size_t end = bounds[digit + 1];
        if (end - start > 2) {
            sort_below_bit(numbers + start, buffer + start, end - start, shift);
        } else if (end - start == 2 && numbers[start] > numbers[start + 1]) {
            std::swap(numbers[start], numbers[start + 1]);
        }
    }
}

}  // namespace

void sort_numbers(std::span<std::uint64_t> numbers) {
    if (numbers.size() < radix_sort_minimum) {
        std::sort(numbers.begin(), numbers.end());
        return;
    }
    // Only the bits below the highest in which some number differs from the
    // first need sorting.
    std::uint64_t differing = 0;
    for (const std::uint64_t number : numbers) differing |= number ^ numbers.front();
    if (differing == 0) return;
    const auto buffer = std::make_unique_for_overwrite<std::uint64_t[]>(numbers.size());
    sort_below_bit(numbers.data(), buffer.get(), numbers.size(),
                   64 - static_cast<unsigned>(std::countl_zero(differing)));
}

}  // namespace tally
