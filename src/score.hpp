// The score of one card: its match count and the points it scores.
#pragma once

#include <cstdint>

#include "checked.hpp"

namespace tally {

// The most matches a card can score: 65 would overflow its points.
inline constexpr std::uint64_t most_matches = 64;

// The points of a card: 0 for no match, else 2 to the power match_count - 1.
// 65 or more matches overflow and end the run.
inline std::uint64_t get_points(std::uint64_t match_count) {
    if (match_count == 0) return 0;
    return checked_power_of_two(match_count - 1);
}

// A card that scores: its match count, which is at most `most_matches`, and
// its points. Only score_card makes one, after get_points has checked the
// count, so a Score never holds more.
class Score {
   public:
    std::uint8_t match_count() const { return match_count_; }
    std::uint64_t points() const { return points_; }

   private:
    friend Score score_card(std::uint64_t match_count);
    Score(std::uint64_t match_count, std::uint64_t points)
        : match_count_(static_cast<std::uint8_t>(match_count)), points_(points) {}

    std::uint8_t match_count_;
    std::uint64_t points_;
};

// The score of a card of `match_count` matches; 65 or more end the run.
inline Score score_card(std::uint64_t match_count) { return Score{match_count, get_points(match_count)}; }

}  // namespace tally
