// The texts a run prints, written out independently of the program's code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tally::testing {

inline std::string echo_lines(std::initializer_list<std::string> trimmed_lines) {
    std::string text;
    for (const std::string& line : trimmed_lines) text += "input " + line + "\n";
    return text;
}

// Appended piece by piece: g++ 12 for i386 warns wrongly (-Wrestrict) when a
// literal is prepended to a temporary string.
inline std::string banner(std::uint64_t lines) {
    std::string text = "\n Ingested ";
    text += std::to_string(lines);
    text += " Lines\n===================================\n";
    return text;
}

inline std::string report(std::uint64_t cards, std::uint64_t points, std::uint64_t instances) {
    std::string text = "\n Processed ";
    text += std::to_string(cards);
    text += " Cards\n===================================\nTotal Points: \n";
    text += std::to_string(points);
    text += "\nTotal Cards: \n";
    text += std::to_string(instances);
    text += "\n";
    return text;
}

// What a run on deck_of(cards) prints: every card has one match, so card k
// ends with k instances.
inline std::string output_of_deck_of(int cards) {
    std::string output;
    for (int card = 1; card <= cards; ++card) output += "input Card " + std::to_string(card) + ": 1 2 3 | 3 4 5\n";
    const auto count = static_cast<std::uint64_t>(cards);
    return output + banner(count) + report(count, count, count * (count + 1) / 2);
}

}  // namespace tally::testing
