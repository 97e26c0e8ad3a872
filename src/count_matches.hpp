// The match count of a card line, read with the reading a run has chosen.
#pragma once

#include <cstdint>

#include "line_text.hpp"
#include "winning_numbers.hpp"
#include "plain_reading.hpp"
#include "portable_reading.hpp"
#include "reading_choice.hpp"
#include "avx2_reading.hpp"

namespace tally {

// The match count of one trimmed card line, read with `reading`: the
// readings give the same results and end the run alike. The plain reading
// also takes every line the AVX2 or the portable reading gives up.
inline std::uint64_t count_matches(LineText line, SmallNumberTable& small_numbers, Reading reading) {
    if (reading != Reading::plain) {
        const std::optional<std::uint64_t> match_count = reading == Reading::avx2
                                                             ? count_matches_avx2(line.view())
                                                             : count_matches_portable(line.view(), small_numbers);
        if (match_count) return *match_count;
    }
    return count_matches_plain(line, small_numbers);
}

}  // namespace tally
