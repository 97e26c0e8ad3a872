#include "failure.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "streams.hpp"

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

void fail_out_of_memory() noexcept {
    // Built in a fixed buffer: there is no memory to build it in. A name too
    // long for the buffer is cut, and the line still ends the diagnostic.
    std::array<char, 160> diagnostic;
    std::size_t size = 0;
    const auto append = [&](std::string_view text) {
        const std::size_t length = std::min(text.size(), diagnostic.size() - 1 - size);
        std::memcpy(diagnostic.data() + size, text.data(), length);
        size += length;
    };
    append(program_name);
    append(": ");
    if (failure_line != 0) {
        std::array<char, 20> digits;
        const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), failure_line).ptr;
        append("line ");
        append({digits.data(), static_cast<std::size_t>(end - digits.data())});
        append(": ");
    }
    append("out of memory");
    diagnostic[size++] = '\n';
    write_fully(STDERR_FILENO, {diagnostic.data(), size});
    std::abort();
}

}  // namespace tally
