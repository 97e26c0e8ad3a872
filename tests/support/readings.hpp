// The readings a test can hold to the same results.
#pragma once

#include <cstdint>
#include <vector>

#include "line_text.hpp"
#include "count_matches.hpp"
#include "winning_numbers.hpp"

namespace tally::testing {

// The plain reading always, and the vector reading where this build and
// processor can run it.
inline std::vector<Reading> available_readings() {
    if (vector_reading_available()) return {Reading::plain, Reading::vector};
    return {Reading::plain};
}

// The match count of `line` read with `reading`. The table of small numbers
// lives as long as the test program, as the run's lives as long as the run,
// so every line is read after others, as in a deck.
inline std::uint64_t match_count(LineText line, Reading reading) {
    static SmallNumberTable small_numbers;
    return count_matches(line, small_numbers, reading);
}

}  // namespace tally::testing
