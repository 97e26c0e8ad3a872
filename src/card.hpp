// One card: its line's grammar, its match count and its points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "checked.hpp"
#include "memory.hpp"
#include "line_text.hpp"
#include "winning_numbers.hpp"

namespace tally {

// The most matches a card in the table can have: 65 would overflow its points
// and end the run before the card is added.
inline constexpr std::uint64_t most_matches = 64;

// One card of the deck. Its instances are not kept: the copy cascade works
// them out card by card, from the cards before it.
struct Card {
    std::uint8_t match_count;  // own numbers that are winning numbers, at most `most_matches`
};

// One card per input line, in input order: one byte a card. It grows with
// realloc, so a large table moves by remapping its pages instead of being
// copied, and it never holds two copies of itself.
struct CardTable {
    std::unique_ptr<Card, FreeBuffer> cards;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

void grow_card_table(CardTable& table);

// Adds a card of at most `most_matches` matches at the end of the table.
inline void append_card(CardTable& table, std::uint64_t match_count) {
    if (table.size == table.capacity) grow_card_table(table);
    table.cards.get()[table.size++] = Card{static_cast<std::uint8_t>(match_count)};
}

// The match count of one trimmed card line "label: winning numbers | own
// numbers": how many own numbers occur among the winning numbers, read with
// the plain code. A line that is not a card, or holds a piece that is not a
// number, ends the run. The small winning numbers are looked up in
// `small_numbers`, which the run keeps from line to line.
std::uint64_t count_matches_plain(LineText line, SmallNumberTable& small_numbers);

// The points of a card: 0 for no match, else 2 to the power match_count - 1.
// 65 or more matches overflow and end the run.
inline std::uint64_t get_points(std::uint64_t match_count) {
    if (match_count == 0) return 0;
    return checked_power_of_two(match_count - 1);
}

}  // namespace tally
