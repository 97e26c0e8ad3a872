// The copy cascade over the card table, and the totals of a run.
#pragma once

#include <cstdint>

#include "card.hpp"

namespace tally {

// Every card but the last, in order, wins one more instance of each of the
// next match_count cards for every instance of itself. Wins that reach past
// the last card, or a count of instances past 64 bits, end the run.
void distribute_copies(CardTable& cards);

// The instances of all cards together; an overflow ends the run.
std::uint64_t total_card_copies(const CardTable& cards);

}  // namespace tally
