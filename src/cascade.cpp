/*
 * Reports the cascade's failures under the line of the card that caused them, and sums the copies
 * distribute_copies hands over.
 */
#include "cascade.hpp"

#include <string>

#include "failure.hpp"

namespace tally {

void fail_out_of_bounds(std::size_t card_number, std::size_t card_count) {
    set_failure_line(card_number);
    // Steps rise by one, so the first index outside equals the card count: of 5 cards, card 4 with
    // 2 matches reaches index 5.
    fail("index out of bounds: the len is " + std::to_string(card_count) + " but the index is " +
         std::to_string(card_count));
}

void fail_copies_overflow(std::size_t card_number) {
    set_failure_line(card_number);
    fail("attempt to add with overflow");
}

std::uint64_t total_card_copies(const CardTable& cards) {
    std::uint64_t total = 0;
    bool overflowed = false;
    distribute_copies(cards,
                      [&](std::uint64_t copies) { overflowed |= __builtin_add_overflow(total, copies, &total); });
    if (overflowed) fail("attempt to add with overflow");
    return total;
}

}  // namespace tally
