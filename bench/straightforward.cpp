// The card tally as a straightforward C++ program would write it, for
// comparison only: std::getline, std::istringstream and std::endl per line.
// It checks little and is not a reference for behaviour.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Reads the whole deck first, echoing each line and adding up its points as it goes, and keeps one
// match count per line. Only after the input ends does a second loop turn those counts into
// copies, front to back.
int main() {
    std::vector<std::uint64_t> match_counts;
    std::uint64_t total_points = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        // getline takes off only the line feed, so a CRLF line still ends in a carriage return
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::cout << "input " << line << std::endl;
        const auto colon = line.find(':');
        // Searching from the colon on skips a '|' inside the label.
        const auto bar = line.find('|', colon);
        std::istringstream winning_part(line.substr(colon + 1, bar - colon - 1));
        std::istringstream own_part(line.substr(bar + 1));
        std::vector<std::uint64_t> winning;
        std::uint64_t number = 0;
        while (winning_part >> number) winning.push_back(number);
        std::uint64_t matches = 0;
        while (own_part >> number) {
            // Stopping at the first equal number counts an own number once even if the winning
            // side repeats it; a repeated own number counts each time.
            for (const std::uint64_t candidate : winning) {
                if (candidate == number) {
                    ++matches;
                    break;
                }
            }
        }
        // One match gives 1 point and each further one doubles it: four give 1 << 3 = 8.
        if (matches > 0) total_points += std::uint64_t{1} << (matches - 1);
        match_counts.push_back(matches);
    }
    std::cout << std::endl << " Ingested " << match_counts.size() << " Lines" << std::endl;
    std::cout << "===================================" << std::endl;
    std::vector<std::uint64_t> copies(match_counts.size(), 1);
    std::uint64_t total_cards = 0;
    // Copies only go to later cards, so a card's count is final when its turn comes. Match counts
    // 2, 1, 0 give copies 1, 2, 4 and a total of 7.
    for (std::size_t card = 0; card < match_counts.size(); ++card) {
        for (std::uint64_t step = 1; step <= match_counts[card] && card + 1 < match_counts.size(); ++step) {
            if (card + step < copies.size()) copies[card + step] += copies[card];
        }
        total_cards += copies[card];
    }
    std::cout << std::endl << " Processed " << match_counts.size() << " Cards" << std::endl;
    std::cout << "===================================" << std::endl;
    std::cout << "Total Points: " << std::endl << total_points << std::endl;
    std::cout << "Total Cards: " << std::endl << total_cards << std::endl;
}
