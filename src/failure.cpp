#include "failure.hpp"

namespace tally {

namespace {

std::string_view program_name = "tally";

}  // namespace

std::uint64_t failure_line = 0;

void set_program_name(std::string_view name) { program_name = name; }

std::string located_message(std::string_view message) {
    std::string text;
    if (failure_line != 0) {
        text += "line ";
        text += std::to_string(failure_line);
        text += ": ";
    }
    text += message;
    return text;
}

std::string_view current_program_name() { return program_name; }

}  // namespace tally
