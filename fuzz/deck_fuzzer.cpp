// libFuzzer target: a whole deck through the line evaluation and the copy
// cascade, with every line's match count checked against a plain model.
//
// A failed check throws here (failure_throw.cpp) instead of ending the
// process, so one process can try millions of decks; the fuzzer looks for
// crashes, hangs, sanitizer reports and disagreements with the model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card.hpp"
#include "cascade.hpp"
#include "checked.hpp"
#include "failure_throw.hpp"
#include "text.hpp"

namespace {

using tally::testing::failure_of;

// The numbers of one part cut at white space, or nothing if a piece is not a
// number. Written for clarity, not speed.
std::optional<std::vector<std::uint64_t>> model_numbers(std::string_view part) {
    std::vector<std::uint64_t> numbers;
    std::size_t pos = 0;
    while (pos < part.size()) {
        if (const std::size_t space = tally::whitespace_length_at(part, pos)) {
            pos += space;
            continue;
        }
        std::string piece;
        while (pos < part.size() && tally::whitespace_length_at(part, pos) == 0) piece += part[pos++];
        if (piece[0] == '+') piece.erase(0, 1);
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        const std::size_t first = piece.find_first_not_of('0');
        const std::string digits = first == std::string::npos ? "0" : piece.substr(first);
        if (digits.size() > 20 || (digits.size() == 20 && digits > "18446744073709551615")) return std::nullopt;
        numbers.push_back(std::strtoull(digits.c_str(), nullptr, 10));
    }
    return numbers;
}

// The match count of a trimmed line by a quadratic scan, or nothing for a
// line that is not a card.
std::optional<std::uint64_t> model_count(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view data = line.substr(colon + 1);
    const std::size_t bar = data.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    const auto winning = model_numbers(data.substr(0, bar));
    if (!winning) return std::nullopt;
    const auto own = model_numbers(data.substr(bar + 1));
    if (!own) return std::nullopt;
    std::uint64_t count = 0;
    for (const std::uint64_t number : *own) {
        for (const std::uint64_t candidate : *winning) {
            if (candidate == number) {
                ++count;
                break;
            }
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view deck(reinterpret_cast<const char*>(data), size);
    tally::CardTable cards;
    std::size_t start = 0;
    while (start < deck.size()) {
        const std::size_t line_feed = deck.find('\n', start);
        const std::size_t end = line_feed == std::string_view::npos ? deck.size() : line_feed + 1;
        const std::string_view line = deck.substr(start, end - start);
        start = end;
        if (tally::find_utf8_error(line).found) return 0;
        const std::string_view trimmed = tally::trim(line);
        std::uint64_t match_count = 0;
        const auto failure = failure_of([&] { match_count = tally::count_matches(trimmed); });
        const auto expected = model_count(trimmed);
        if (failure.has_value() != !expected.has_value() || (expected && *expected != match_count)) std::abort();
        if (failure) return 0;
        if (failure_of([&] { tally::get_points(match_count); }) && match_count <= 64) std::abort();
        cards.push_back(tally::Card{match_count, 1});
    }
    if (failure_of([&] { tally::distribute_copies(cards); })) return 0;
    std::uint64_t total = 0;
    if (!failure_of([&] { total = tally::total_card_copies(cards); }) && total < cards.size()) std::abort();
    return 0;
}
