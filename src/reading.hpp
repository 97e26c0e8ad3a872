// The choice of reading: the AVX2 code where this build has it and the
// processor runs it, else the plain code that every machine runs and that the
// vector code is held to.
#pragma once

#include <cstdint>

#include "card.hpp"
#include "line_text.hpp"
#include "vector_numbers.hpp"
#include "winning_numbers.hpp"

namespace tally {

enum class Reading { plain, vector };

// Whether this build has the vector code, and whether this build and this
// processor can run it.
bool vector_reading_built();
bool vector_reading_available();

// The reading a run uses: the vector code where it is available. The tests
// and the fuzzer switch between the two to hold them to the same results.
extern Reading active_reading;

// Chooses `reading`, or the plain one where the vector code is not available.
void choose_reading(Reading reading);

// The match count of one trimmed card line, read with `reading`: the two
// readings give the same results and end the run alike. The plain reading
// also takes every line the vector code gives up.
inline std::uint64_t count_matches(LineText line, SmallNumberTable& small_numbers, Reading reading) {
    if (reading == Reading::vector) {
        if (const std::uint64_t match_count = count_matches_vector(line.view()); match_count != left_to_plain_reading) {
            return match_count;
        }
    }
    return count_matches_plain(line, small_numbers);
}

inline std::uint64_t count_matches(LineText line, SmallNumberTable& small_numbers) {
    return count_matches(line, small_numbers, active_reading);
}

}  // namespace tally
