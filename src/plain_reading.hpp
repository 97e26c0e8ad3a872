// The plain reading: a card line read one pass at a time, on every machine.
#pragma once

#include <cstdint>

#include "line_text.hpp"
#include "winning_numbers.hpp"

namespace tally {

// The match count of one trimmed card line "label: winning numbers | own
// numbers": how many own numbers occur among the winning numbers. A line that
// is not a card, or holds a piece that is not a number, ends the run. The
// small winning numbers are looked up in `small_numbers`, which the run keeps
// from line to line.
std::uint64_t count_matches_plain(LineText line, SmallNumberTable& small_numbers);

}  // namespace tally
