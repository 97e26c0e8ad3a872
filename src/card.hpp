// One card: its line's grammar, its match count and its points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "checked.hpp"
#include "memory.hpp"
#include "vector_reading.hpp"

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
// numbers": how many own numbers occur among the winning numbers. A line that
// is not a card, or holds a piece that is not a number, ends the run.
// It reads with `reading`, or with the active reading: the two give the same
// results and end the run alike. count_matches_plain is the plain reading,
// which also takes every line the vector code gives up. The byte after
// `line` is read too, so it must be there: white space, a line feed, the 0 at
// the end of a std::string or the 0 the line reader puts after its input
// make the reading fastest; a line followed by a digit is read from a copy.
std::uint64_t count_matches_plain(std::string_view line);
inline std::uint64_t count_matches(std::string_view line, Reading reading) {
    if (reading == Reading::vector) {
        if (const std::uint64_t match_count = count_matches_vector(line); match_count != left_to_plain_reading) {
            return match_count;
        }
    }
    return count_matches_plain(line);
}
inline std::uint64_t count_matches(std::string_view line) { return count_matches(line, active_reading); }

// The points of a card: 0 for no match, else 2 to the power match_count - 1.
// 65 or more matches overflow and end the run.
inline std::uint64_t get_points(std::uint64_t match_count) {
    if (match_count == 0) return 0;
    return checked_power_of_two(match_count - 1);
}

}  // namespace tally
