// Pieces of generated decks that several tests build on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../../bench/random.hpp"

namespace tally::testing {

// A repeatable sequence of 64-bit numbers for generated inputs, the deck
// generator's own.
using RandomNumbers = bench::RandomNumbers;

inline std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// `cards` ordinary cards, "Card k: 1 2 3 | 3 4 5", each of one match.
inline std::string deck_of(int cards) {
    std::string deck;
    for (int card = 1; card <= cards; ++card) deck += "Card " + std::to_string(card) + ": 1 2 3 | 3 4 5\n";
    return deck;
}

// A card line of at least `length` bytes, without a line feed, whose one own
// number 7 matches: "Long: 7 | 8 9 8 9 ... 7".
inline std::string long_card(std::size_t length) {
    std::string line = "Long: 7 |";
    while (line.size() < length) line += " 8 9";
    return line + " 7";
}

// A card line with `count` matches: the winning number 1, and 1 `count` times.
inline std::string card_with_matches(int count) { return "M: 1 |" + repeated(" 1", count); }

// `count` cards in which card k wins every later card: card k holds 2^(k-1)
// copies.
inline std::vector<std::string> doubling_cards(int count) {
    std::vector<std::string> cards;
    for (int card = 1; card <= count; ++card) cards.push_back(card_with_matches(count - card));
    return cards;
}

}  // namespace tally::testing
