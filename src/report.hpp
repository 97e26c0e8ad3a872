// The fixed texts of a run's output.
#pragma once

#include <cstdint>
#include <string>

namespace tally {

// Printed when the input is exhausted: a blank line, the count, a rule.
std::string ingest_banner(std::int32_t lines_processed);

// Printed after the copy cascade: the cards, the points and the instances.
std::string final_report(std::uint64_t card_count, std::uint64_t total_points, std::uint64_t total_card_copies);

}  // namespace tally
