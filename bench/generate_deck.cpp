// Writes a generated deck to standard output.
//
//   generate_deck typical CARDS [WINNING OWN]   numbers 1-99, two columns wide
//   generate_deck wide NUMBERS [all-match|distinct|short|small]
//                                               one line, NUMBERS on each side
//   generate_deck cascade CARDS                 blocks of 40 cards, each card
//                                               winning every later card of its block
//   generate_deck shape CARDS KIND              like typical, 10 and 25 numbers, with
//                                               numbers or separators of another kind:
//                                               three-digit, quarter-three-digit,
//                                               twenty-digit, plus-signs, tabs,
//                                               no-break-spaces
//
// The same arguments always give the same deck.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "random.hpp"

namespace {

bench::RandomNumbers next_random{0x2545F4914F6CDD1DULL};

std::string output;

void flush_output() {
    std::size_t done = 0;
    while (done < output.size()) {
        const ssize_t written = ::write(1, output.data() + done, output.size() - done);
        if (written <= 0) std::exit(1);
        done += static_cast<std::size_t>(written);
    }
    output.clear();
}

std::string& put(const std::string& text) {
    if (output.size() > (1U << 20)) flush_output();
    return output.append(text);
}

std::string two_columns(std::uint64_t number) {
    char text[8];
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(number));
    return text;
}

bool contains(const std::uint64_t* numbers, int count, std::uint64_t number) {
    return std::find(numbers, numbers + count, number) != numbers + count;
}

void typical(long cards, int winning_count, int own_count) {
    const std::string width = std::to_string(std::to_string(cards).size());
    for (long card = 1; card <= cards; ++card) {
        char label[32];
        std::snprintf(label, sizeof label, ("Card %" + width + "ld:").c_str(), card);
        std::string line = label;
        std::uint64_t winning[64];
        for (int i = 0; i < winning_count; ++i) {
            winning[i] = 1 + next_random() % 99;
            line.append(" ").append(two_columns(winning[i]));
        }
        line += " |";
        // Up to four matches a card, and four cards without one in every 32,
        // so that the copies of the cascade stay far below 2^64.
        const int matches = card % 32 >= 28 ? 0 : static_cast<int>(next_random() % 5);
        for (int i = 0; i < own_count; ++i) {
            std::uint64_t number = winning[next_random() % winning_count];
            while (i >= matches && contains(winning, winning_count, number)) number = 1 + next_random() % 99;
            line.append(" ").append(two_columns(number));
        }
        put(line + "\n");
    }
}

// A number of the kind of deck `kind` asks for.
std::uint64_t shaped_number(const std::string& kind) {
    if (kind == "three-digit") return 100 + next_random() % 900;
    if (kind == "quarter-three-digit") return next_random() % 4 == 0 ? 100 + next_random() % 900 : 1 + next_random() % 99;
    if (kind == "twenty-digit") return 10000000000000000000ULL + next_random() % 8000000000000000000ULL;
    return 1 + next_random() % 99;
}

void shaped(long cards, const std::string& kind) {
    const std::string separator = kind == "tabs" ? "\t" : kind == "no-break-spaces" ? "\xc2\xa0" : " ";
    const std::string sign = kind == "plus-signs" ? "+" : "";
    for (long card = 1; card <= cards; ++card) {
        std::string line = "Card " + std::to_string(card) + ":";
        std::uint64_t winning[10];
        for (std::uint64_t& number : winning) {
            number = shaped_number(kind);
            line.append(separator).append(sign).append(std::to_string(number));
        }
        line += " |";
        const int matches = card % 32 >= 28 ? 0 : static_cast<int>(next_random() % 5);
        for (int i = 0; i < 25; ++i) {
            std::uint64_t number = winning[next_random() % 10];
            while (i >= matches && contains(winning, 10, number)) number = shaped_number(kind);
            line.append(separator).append(sign).append(std::to_string(number));
        }
        put(line + "\n");
    }
}

void wide(long numbers, const std::string& kind) {
    // The winning numbers are large and mostly distinct. "all-match" repeats
    // them as the own numbers (a match count that large overflows the points,
    // after all the work is done); "distinct" draws the own numbers from
    // values none of them equals; "small" uses numbers below 100 against
    // numbers from 100 to 999; "short" even four-digit numbers against odd
    // ones. Apart from "all-match" the count is one.
    const bench::RandomNumbers seed = next_random;
    put("Wide:");
    for (long i = 0; i < numbers; ++i) {
        const std::uint64_t number = kind == "small"   ? next_random() % 100
                                     : kind == "short" ? 1000 + 2 * (next_random() % 4500)
                                                       : (next_random() >> 4) * 2;
        put(" ").append(std::to_string(number));
    }
    put(" 1 |");
    if (kind == "all-match") next_random = seed;
    for (long i = 0; i < numbers; ++i) {
        std::uint64_t number = 0;
        if (kind == "small") {
            number = 100 + next_random() % 900;
        } else if (kind == "short") {
            number = 1001 + 2 * (next_random() % 4500);
        } else if (kind == "all-match") {
            number = (next_random() >> 4) * 2;
        } else {
            number = (next_random() >> 4) * 2 + 3;
        }
        put(" ").append(std::to_string(number));
    }
    put(" 1\n");
}

void cascade(long cards) {
    // Within a block of 40 the copies double from card to card (up to 2^39),
    // and the last card of a block, with no match, ends the doubling.
    constexpr long block = 40;
    for (long card = 0; card < cards; ++card) {
        const long matches = std::min(block - 1 - card % block, cards - 1 - card);
        std::string line = "Deep:";
        for (long i = 0; i < matches; ++i) line.append(" ").append(std::to_string(i + 1));
        line += " |";
        for (long i = 0; i < matches; ++i) line.append(" ").append(std::to_string(matches - i));
        put(line + "\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "typical" && argc >= 3) {
        typical(std::atol(argv[2]), argc > 3 ? std::atoi(argv[3]) : 10, argc > 4 ? std::atoi(argv[4]) : 25);
    } else if (mode == "wide" && argc >= 3) {
        wide(std::atol(argv[2]), argc > 3 ? argv[3] : "distinct");
    } else if (mode == "shape" && argc >= 4) {
        shaped(std::atol(argv[2]), argv[3]);
    } else if (mode == "cascade" && argc >= 3) {
        cascade(std::atol(argv[2]));
    } else {
        std::fprintf(stderr, "usage: generate_deck typical|wide|cascade|shape COUNT [...]\n");
        return 2;
    }
    flush_output();
    return 0;
}
