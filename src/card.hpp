// One card: its line's grammar, its match count and its points.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

namespace tally {

struct Card {
    std::uint64_t match_count;  // own numbers that are winning numbers
    std::uint64_t copies;       // instances held; 1 until the copy cascade
};

// One card per input line, in input order. A deque grows in fixed blocks, so
// a long deck never holds two copies of the table while it grows.
using CardTable = std::deque<Card>;

// The match count of one trimmed card line "label: winning numbers | own
// numbers": how many own numbers occur among the winning numbers. A line that
// is not a card, or holds a piece that is not a number, ends the run.
std::uint64_t count_matches(std::string_view line);

// The points of a card: 0 for no match, else 2 to the power match_count - 1.
// 65 or more matches overflow and end the run.
std::uint64_t get_points(std::uint64_t match_count);

}  // namespace tally
