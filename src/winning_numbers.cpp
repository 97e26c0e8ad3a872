#include "winning_numbers.hpp"

#include <algorithm>

namespace tally {

void add_large_winning_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (!winning_numbers.sorted.empty()) {
        winning_numbers.sorted.push_back(number);
        return;
    }
    if (winning_numbers.scanned_count < winning_scan_limit) {
        winning_numbers.scanned[winning_numbers.scanned_count++] = number;
        return;
    }
    winning_numbers.sorted.assign(winning_numbers.scanned.begin(), winning_numbers.scanned.end());
    winning_numbers.sorted.push_back(number);
}

void finish_winning_numbers(WinningNumbers& winning_numbers) {
    std::sort(winning_numbers.sorted.begin(), winning_numbers.sorted.end());
}

void add_large_own_number(const WinningNumbers& winning_numbers, MyNumbers& my_numbers, std::uint64_t number) {
    if (!winning_numbers.sorted.empty()) {
        my_numbers.deferred.push_back(number);
        return;
    }
    const auto* begin = winning_numbers.scanned.data();
    const auto* end = begin + winning_numbers.scanned_count;
    if (std::find(begin, end, number) != end) ++my_numbers.match_count;
}

std::uint64_t count_own_matches(const WinningNumbers& winning_numbers, MyNumbers& my_numbers) {
    // Both lists sorted: one pass over each. Equal own numbers are each
    // counted; equal winning numbers are passed over together.
    std::sort(my_numbers.deferred.begin(), my_numbers.deferred.end());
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
