#include "winning_numbers.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tally {

namespace {

// Below this many numbers a comparison sort beats setting up the counts.
constexpr std::size_t radix_sort_minimum = 256;

}  // namespace

void sort_numbers(std::vector<std::uint64_t>& numbers) {
    if (numbers.size() < 2) return;
    if (numbers.size() < radix_sort_minimum) {
        std::sort(numbers.begin(), numbers.end());
        return;
    }
    // A radix sort on the eight bytes, least significant first: every pass
    // is a stable distribution by one byte, so the cost per number does not
    // grow with the count, as a comparison sort's does.
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const std::uint64_t number : numbers) {
        for (std::size_t byte = 0; byte < 8; ++byte) ++counts[byte][(number >> (8 * byte)) & 0xFF];
    }
    std::vector<std::uint64_t> buffer(numbers.size());
    for (std::size_t byte = 0; byte < 8; ++byte) {
        auto& count = counts[byte];
        const std::size_t shift = 8 * byte;
        // A byte that all numbers share would not move any of them.
        if (count[(numbers.front() >> shift) & 0xFF] == numbers.size()) continue;
        std::size_t offset = 0;
        for (std::size_t& slot : count) offset += std::exchange(slot, offset);
        for (const std::uint64_t number : numbers) buffer[count[(number >> shift) & 0xFF]++] = number;
        numbers.swap(buffer);
    }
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
