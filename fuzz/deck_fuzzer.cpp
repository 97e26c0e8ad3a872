// libFuzzer target: a whole deck through the program's line checks, the line
// evaluation (with both readings, the plain one and the vector one where the
// processor has it) and the copy cascade, each checked against the model of
// tests/support/model.hpp, which owns its rules: its own UTF-8 decoder, its
// own list of white space, its own number reading and its own cascade.
//
// A failed check throws here (failure_throw.cpp) instead of ending the
// process, so one process can try millions of decks; the fuzzer looks for
// crashes, hangs, sanitizer reports and disagreements with the model.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "score.hpp"
#include "cascade.hpp"
#include "checked.hpp"
#include "descriptors.hpp"
#include "failure.hpp"
#include "failure_throw.hpp"
#include "line_reader.hpp"
#include "support/model.hpp"
#include "text.hpp"
#include "digits.hpp"
#include "count_matches.hpp"
#include "support/readings.hpp"

namespace {

using tally::testing::failure_of;
namespace model = tally::model;

[[noreturn]] void disagree(const char* what, const std::string& detail) {
    std::fprintf(stderr, "model and program disagree on %s: %s\n", what, detail.c_str());
    std::abort();
}

// The deck's lines as the line reader gives them, over a pipe and with a
// buffer small enough to move its data and to grow, with either reading: they
// must be `lines`, and a line with a byte of 0x80 or above must never be
// called ASCII.
void check_line_reader(std::string_view deck, const std::vector<std::string_view>& lines) {
    for (const tally::Reading reading : tally::testing::available_readings()) {
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) std::abort();
        const auto write_deck = [&deck, fd = pipe_ends[1]] {
            if (tally::write_fully(fd, deck) != 0) std::abort();
            ::close(fd);
        };
        // A deck that the pipe can hold whole is written before it is read,
        // which spares a thread and a wake-up at every read; a larger one is
        // written by a thread as it is read.
        std::thread writer;
        const int pipe_size = ::fcntl(pipe_ends[1], F_SETPIPE_SZ, 1 << 20);
        if (pipe_size > 0 && deck.size() <= static_cast<std::size_t>(pipe_size)) {
            write_deck();
        } else {
            writer = std::thread(write_deck);
        }
        tally::LineReader reader{pipe_ends[0], "stdin", reading, 64 + deck.size() % 61};
        for (const std::string_view expected : lines) {
            const tally::InputLine line = reader.read_line();
            if (line.bytes() != expected) disagree("the reader's lines", std::string(expected));
            const bool ascii = std::all_of(line.bytes().begin(), line.bytes().end(),
                                           [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
            if (line.known_ascii() && !ascii) disagree("the reader's ASCII", std::string(line.bytes()));
            // The trimmed text is what the reading takes: the byte after it
            // must not be a digit.
            const tally::LineText trimmed = line.trimmed();
            if (tally::digit_value(trimmed.view().data()[trimmed.view().size()]) <= 9) {
                disagree("the byte after a line", std::string(line.bytes()));
            }
        }
        if (!reader.read_line().empty()) disagree("the reader's end", std::string(deck));
        if (writer.joinable()) writer.join();
        ::close(pipe_ends[0]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view deck(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = model::lines_of(deck);
    check_line_reader(deck, lines);
    std::vector<std::uint64_t> match_counts;
    for (const std::string_view line : lines) {
        const model::Decoded decoded = model::decode(line);
        const tally::Utf8Error error = tally::find_utf8_error(line);
        if (error.found != decoded.error_offset.has_value() || (error.found && error.offset != *decoded.error_offset)) {
            disagree("UTF-8", std::string(line));
        }
        if (error.found) return 0;

        const std::string trimmed = model::trimmed(line, decoded);
        if (tally::trim(line) != trimmed) disagree("trimming", std::string(line));

        // Both readings, each held to the model's count or exact diagnostic.
        const model::LineResult expected = model::evaluate_line(trimmed);
        std::uint64_t match_count = 0;
        for (const tally::Reading reading : tally::testing::available_readings()) {
            const auto failure = failure_of([&] { match_count = tally::testing::match_count(trimmed, reading); });
            if (expected.match_count) {
                if (failure) disagree("a good line", trimmed + " -> " + *failure);
                if (match_count != *expected.match_count) disagree("the match count", trimmed);
            } else if (failure != expected.diagnostic) {
                disagree("a bad line", trimmed + " -> " + failure.value_or("no failure"));
            }
        }
        if (!expected.match_count) return 0;
        const auto points_failure = failure_of([&] { tally::get_points(match_count); });
        if (points_failure.has_value() != (match_count > 64)) disagree("the points", std::to_string(match_count));
        if (points_failure) return 0;
        match_counts.push_back(match_count);
    }

    // The cascade a card at a time, as a run does: the copies of every card,
    // where the cascade gets through, and the total or the failure.
    const model::CascadeResult expected = model::cascade(match_counts);
    tally::DeckCascade cascade;
    std::vector<std::uint64_t> copies;
    for (const std::uint64_t match_count : match_counts) {
        copies.push_back(cascade.distribute_copies(tally::Wins<tally::most_matches>::at_most(match_count).value()));
    }
    std::uint64_t total = 0;
    const auto failure = failure_of([&] { total = std::move(cascade).total_card_copies(); });
    if (failure != expected.failure) disagree("the cascade's failure", failure.value_or("none"));
    if (!failure && copies != expected.copies) disagree("the copies", std::to_string(copies.size()) + " cards");
    if (!failure && total != expected.total) disagree("the total of copies", std::to_string(total));
    return 0;
}
