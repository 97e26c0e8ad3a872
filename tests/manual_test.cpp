// The example in the manual page is what the program really prints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.hpp"

namespace tally::testing {
namespace {

std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text of a roff line as it is displayed in a no-fill block.
std::string displayed(const std::string& roff) {
    std::string text;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] != '\\' || i + 1 == roff.size()) {
            text += roff[i];
            continue;
        }
        const char escaped = roff[++i];
        if (escaped == ' ') text += ' ';
        if (escaped == '-') text += '-';
        if (escaped == 'e') text += '\\';
        // "\&" displays nothing.
    }
    return text + "\n";
}

// The contents of every .EX ... .EE block of a manual page.
std::vector<std::string> example_blocks(const std::string& page) {
    std::vector<std::string> blocks;
    std::istringstream lines(page);
    std::string line;
    bool inside = false;
    while (std::getline(lines, line)) {
        if (line == ".EX") {
            inside = true;
            blocks.emplace_back();
        } else if (line == ".EE") {
            inside = false;
        } else if (inside) {
            blocks.back() += displayed(line);
        }
    }
    return blocks;
}

TEST(ManualPage, ExampleMatchesTheShippedDeckAndTheProgramsOutput) {
    for (const std::string& page_path : {std::string(KESTREL_PAGE), std::string(PLOVER_PAGE)}) {
        const std::vector<std::string> blocks = example_blocks(file_text(page_path));
        ASSERT_EQ(blocks.size(), 3U) << page_path;  // a diagnostic, the deck, its output
        const std::string& deck = blocks[1];
        EXPECT_EQ(deck, file_text(EXAMPLE_DECK));
        const ProgramRun run = run_program(KESTREL_PATH, deck);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(blocks[2], run.standard_output);
        EXPECT_EQ(blocks[0].rfind("kestrel: line 3: attempt to multiply with overflow", 0), 0U);
    }
}

}  // namespace
}  // namespace tally::testing
