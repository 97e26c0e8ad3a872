// Decks for the copy cascade, as the match counts of their cards in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tally::testing {

using MatchCounts = std::vector<std::uint64_t>;

inline MatchCounts joined(std::initializer_list<MatchCounts> parts) {
    MatchCounts deck;
    for (const MatchCounts& part : parts) deck.insert(deck.end(), part.begin(), part.end());
    return deck;
}

// Card k of `count` cards wins every later card up to card `count`, so card k
// holds 2^(k-1) instances.
inline MatchCounts doubling(unsigned count) {
    MatchCounts match_counts;
    for (unsigned card = 1; card <= count; ++card) match_counts.push_back(count - card);
    return match_counts;
}

// Sixty-four cards that double as in doubling(64), all but the first
// winning a 65th card too, which then holds 2^64 - 1 instances, the most
// there can be: whatever follows decides how the cascade ends.
inline MatchCounts to_the_most() {
    MatchCounts deck = doubling(65);
    deck.pop_back();
    deck[0] = 63;
    return deck;
}

// The same, but card 64 reaches two cards past card 65.
inline MatchCounts reaching_further() {
    MatchCounts deck = to_the_most();
    deck[63] = 3;
    return deck;
}

}  // namespace tally::testing
