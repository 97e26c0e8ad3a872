// The copy cascade over the card table, and the totals of a run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "card.hpp"
#include "card_table.hpp"

namespace tally {

// Ends the run for a cascade failure of card `card_number` (counting from 1).
[[noreturn]] void fail_out_of_bounds(std::size_t card_number, std::size_t card_count);
[[noreturn]] void fail_copies_overflow(std::size_t card_number);

// Every card but the last, in order, wins one more instance of each of the
// next match_count cards for every instance of itself. Calls `take` with the
// instances of every card, in deck order, once no earlier card can add to
// them. Wins that reach past the last card, or a count of instances past 64
// bits, end the run.
//
// No card has more than `most_matches` matches, so only the instances of the
// next 64 cards are pending at any time: they are kept in a ring, not in the
// table.
template <typename Take>
inline void distribute_copies(const CardTable& cards, Take take) {
    constexpr std::size_t ring_size = most_matches;
    std::array<std::uint64_t, ring_size> pending;
    pending.fill(1);
    const std::span<const Card> table = cards.cards();
    const std::size_t card_count = table.size();
    for (std::size_t position = 0; position < card_count; ++position) {
        std::uint64_t& slot = pending[position % ring_size];
        // No later card can add to this one, so its copies are final here.
        const std::uint64_t current_card_copies_no = slot;
        // The slot now holds the card `ring_size` places on, which has only its own instance.
        slot = 1;
        take(current_card_copies_no);
        // The last card is never expanded, whatever its match count.
        if (position + 1 == card_count) break;
        const std::uint64_t current_card_match_no = table[position].match_count;
        for (std::uint64_t step = 1; step <= current_card_match_no; ++step) {
            if (position + step >= card_count) fail_out_of_bounds(position + 1, card_count);
            std::uint64_t& target = pending[(position + step) % ring_size];
            if (__builtin_add_overflow(target, current_card_copies_no, &target)) fail_copies_overflow(position + 1);
        }
    }
}

// Runs the copy cascade and gives the instances of all cards together. An
// overflow of that total ends the run, but only once the cascade is through,
// so that any failure of the cascade itself is the one reported.
std::uint64_t total_card_copies(const CardTable& cards);

}  // namespace tally
