// Reading one card line with every reading there is, and holding them to
// one another.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "failure_throw.hpp"
#include "support/readings.hpp"

namespace tally::testing {

// The match count of `line`, which every reading must give alike.
inline std::uint64_t matches(const std::string& line) {
    const std::uint64_t plain = match_count(line, Reading::plain);
    for (const Reading reading : available_readings()) {
        EXPECT_EQ(match_count(line, reading), plain) << name_of(reading) << " reading of " << line;
    }
    return plain;
}

// The diagnostic that `line` ends the run with, which every reading must give alike.
inline std::optional<std::string> failure_of_line(const std::string& line) {
    const auto plain = failure_of([&] { match_count(line, Reading::plain); });
    for (const Reading reading : available_readings()) {
        EXPECT_EQ(failure_of([&] { match_count(line, reading); }), plain) << name_of(reading) << " reading of " << line;
    }
    return plain;
}

// "Card 1:", the winning numbers, " |" and the own numbers, a space before each.
inline std::string card_line(const std::vector<std::uint64_t>& winning, const std::vector<std::uint64_t>& own) {
    std::string line = "Card 1:";
    for (const std::uint64_t number : winning) line.append(" ").append(std::to_string(number));
    line += " |";
    for (const std::uint64_t number : own) line.append(" ").append(std::to_string(number));
    return line;
}

}  // namespace tally::testing
