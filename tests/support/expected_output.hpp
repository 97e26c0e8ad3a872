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

inline std::string banner(std::uint64_t lines) {
    return "\n Ingested " + std::to_string(lines) + " Lines\n===================================\n";
}

inline std::string report(std::uint64_t cards, std::uint64_t points, std::uint64_t instances) {
    return "\n Processed " + std::to_string(cards) + " Cards\n===================================\nTotal Points: \n" +
           std::to_string(points) + "\nTotal Cards: \n" + std::to_string(instances) + "\n";
}

}  // namespace tally::testing
