/*
 * Ends the run when the cascade fails, setting or clearing the reported line before `fail`, which
 * does not return.
 */
#include "cascade.hpp"

#include <string>

#include "failure.hpp"

namespace tally {

void fail_out_of_bounds(std::uint64_t card_number, std::uint64_t card_count) {
    set_failure_line(card_number);
    // Indexes count from 0: past a deck of 5 cards, the first missing index is 5.
    fail("index out of bounds: the len is " + std::to_string(card_count) + " but the index is " +
         std::to_string(card_count));
}

void fail_copies_overflow(std::uint64_t card_number) {
    set_failure_line(card_number);
    fail("attempt to add with overflow");
}

void fail_total_overflow() {
    // The total belongs to no line.
    clear_failure_line();
    fail("attempt to add with overflow");
}

}  // namespace tally
