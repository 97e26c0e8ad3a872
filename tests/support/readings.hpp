// The readings a test can hold to the same results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "line_text.hpp"
#include "count_matches.hpp"
#include "winning_numbers.hpp"

namespace tally::testing {

// The plain reading always, and the portable and AVX2 readings where this
// build and processor can run them.
inline std::vector<Reading> available_readings() {
    std::vector<Reading> readings{Reading::plain};
    if (portable_reading_available()) readings.push_back(Reading::portable);
    if (avx2_reading_available()) readings.push_back(Reading::avx2);
    return readings;
}

inline const char* name_of(Reading reading) {
    switch (reading) {
        case Reading::plain:
            return "plain";
        case Reading::portable:
            return "portable";
        case Reading::avx2:
            return "avx2";
    }
    return "unknown";
}

// What a fast reading makes of `line` by itself: nothing where it gives the
// line up to the plain reading. count_matches makes the same choice in its
// own expression: through a function shared with this one, it cost 2 to 4
// instructions more a typical line (callgrind on x86-64, qemu-count on
// arm64).
inline std::optional<std::uint64_t> fast_count(const std::string& line, Reading reading) {
    static SmallNumberTable small_numbers;
    return reading == Reading::avx2 ? count_matches_avx2(line) : count_matches_portable(line, small_numbers);
}

// The match count of `line` read with `reading`. The table of small numbers
// lives as long as the test program, as the run's lives as long as the run,
// so every line is read after others, as in a deck.
inline std::uint64_t match_count(LineText line, Reading reading) {
    static SmallNumberTable small_numbers;
    return count_matches(line, small_numbers, reading);
}

}  // namespace tally::testing
