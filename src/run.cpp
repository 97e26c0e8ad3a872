#include "run.hpp"

#include <unistd.h>

#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "cascade.hpp"
#include "checked.hpp"
#include "count_matches.hpp"
#include "failure.hpp"
#include "line_count.hpp"
#include "line_reader.hpp"
#include "line_writer.hpp"
#include "process_setup.hpp"
#include "report.hpp"
#include "score.hpp"
#include "text.hpp"

namespace tally {

namespace {

void require_utf8(std::string_view line) {
    const Utf8Error error = find_utf8_error(line);
    if (!error.found) return;
    const auto byte = static_cast<unsigned char>(line[error.offset]);
    fail("invalid UTF-8 at byte " + std::to_string(error.offset + 1) + " of the line (0x" + hex_digits(byte) + ")");
}

}  // namespace

int run_tally(std::string_view program_name) {
    set_program_name(program_name);
    prepare_process();
    // Any allocation that fails, in this code or in the library's, ends the
    // run with one line that names the program and the line.
    std::set_new_handler(fail_out_of_memory);

    LineCount lines_processed;
    DeckCascade cascade;
    std::uint64_t total_points = 0;
    const Reading reading = fastest_reading();
    LineReader input{STDIN_FILENO, "stdin", reading};
    LineWriter output{STDOUT_FILENO, "stdout"};
    // Static, so that its 8 KiB start as zeros from the loader instead of
    // being cleared at every start: a run happens once in a process.
    static SmallNumberTable small_numbers;

    while (true) {
        set_failure_line(lines_processed.next_line());
        const InputLine line = input.read_line();
        if (line.empty()) break;
        if (!line.known_ascii()) require_utf8(line.bytes());
        const LineText trimmed = line.trimmed();
        // The echo goes out before the line is evaluated, so a bad line is
        // always visible above its diagnostic.
        output.write_echo(trimmed.view());
        const std::uint64_t match_count = count_matches(trimmed, small_numbers, reading);
        const Score score = score_card(match_count);
        total_points = checked_add(total_points, score.points());
        cascade.distribute_copies(score);
        lines_processed.add_line();
    }
    clear_failure_line();
    output.write_text(ingest_banner(lines_processed.lines()));

    // A failure of the cascade, met on the way but decided only by the end
    // of the deck, is reported after the banner.
    const std::uint64_t card_count = cascade.card_count();
    const std::uint64_t total = std::move(cascade).total_card_copies();
    output.write_text(final_report(card_count, total_points, total));
    return 0;
}

}  // namespace tally
