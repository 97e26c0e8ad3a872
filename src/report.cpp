/*
 * Builds the banner and the closing report as whole strings that carry their own line feeds, since
 * write_text adds none.
 */
#include "report.hpp"

namespace tally {

namespace {

constexpr const char* rule = "===================================\n";

}  // namespace

std::string ingest_banner(std::int32_t lines_processed) {
    return "\n Ingested " + std::to_string(lines_processed) + " Lines\n" + rule;
}

std::string final_report(std::uint64_t card_count, std::uint64_t total_points, std::uint64_t total_card_copies) {
    // The figure under "Total Cards" is total_card_copies; card_count appears only in the
    // "Processed" line.
    return "\n Processed " + std::to_string(card_count) + " Cards\n" + rule + "Total Points: \n" +
           std::to_string(total_points) + "\nTotal Cards: \n" + std::to_string(total_card_copies) + "\n";
}

}  // namespace tally
