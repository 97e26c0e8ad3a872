#include "winning_numbers.hpp"

#include <utility>

#include "sort_numbers.hpp"

namespace tally {

void LargeNumbers::add_winning(std::uint64_t number) {
    if (auto* const hashed = std::get_if<HashedNumbers>(&lists_)) {
        if (hashed->winning.insert(number)) return;
        // No own number has been looked up yet: they all come after the
        // winning numbers.
        lists_ = SortedLists{hashed->winning.numbers(), {}};
    }
    std::get<SortedLists>(lists_).winning.push_back(number);
}

void LargeNumbers::add_own(std::uint64_t number) {
    if (auto* const hashed = std::get_if<HashedNumbers>(&lists_)) {
        hashed->matches += hashed->winning.contains(number) ? 1 : 0;
        return;
    }
    keep_own(number);
}

void LargeNumbers::keep_own(std::uint64_t number) { std::get<SortedLists>(lists_).own.push_back(number); }

std::uint64_t LargeNumbers::matches() {
    if (const auto* const hashed = std::get_if<HashedNumbers>(&lists_)) return hashed->matches;
    std::vector<std::uint64_t>& winning = std::get<SortedLists>(lists_).winning;
    std::vector<std::uint64_t>& own = std::get<SortedLists>(lists_).own;
    if (own.empty()) return 0;
    sort_numbers(winning);
    sort_numbers(own);
    // Both ascending: each own number is matched where the winning numbers
    // below it end. An own number counts every time it occurs.
    std::uint64_t match_count = 0;
    auto next = winning.begin();
    for (const std::uint64_t number : own) {
        while (next != winning.end() && *next < number) ++next;
        if (next != winning.end() && *next == number) ++match_count;
    }
    return match_count;
}

}  // namespace tally
