#include "failure.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "descriptors.hpp"

#if TALLY_COVERAGE
extern "C" void __gcov_dump();
#endif

namespace tally {

namespace {

std::string_view program_name = "tally";

// Writes "<program>: line N: <message>" (without the line where none is being
// read) to standard error, built in a fixed buffer: without allocating, so
// that it serves when memory has run out and in a signal handler. A name too
// long for the buffer is cut, and the line still ends the diagnostic.
void write_unallocated_diagnostic(std::string_view message) noexcept {
    std::array<char, 160> diagnostic;
    std::size_t size = 0;
    const auto append = [&](std::string_view text) {
        const std::size_t length = std::min(text.size(), diagnostic.size() - 1 - size);
        std::memcpy(diagnostic.data() + size, text.data(), length);
        size += length;
    };
    append(program_name);
    append(": ");
    if (const std::uint64_t line = failure_line.load(std::memory_order_relaxed); line != 0) {
        std::array<char, 20> digits;
        const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), line).ptr;
        append("line ");
        append({digits.data(), static_cast<std::size_t>(end - digits.data())});
        append(": ");
    }
    append(message);
    diagnostic[size++] = '\n';
    write_fully(STDERR_FILENO, {diagnostic.data(), size});
}

void write_coverage_counters() noexcept {
#if TALLY_COVERAGE
    // A run that failed at a file-size limit must still write the counters'
    // files: the soft limit is raised as far as the hard one allows.
    rlimit file_size;
    if (::getrlimit(RLIMIT_FSIZE, &file_size) == 0) {
        file_size.rlim_cur = file_size.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &file_size);
    }
    __gcov_dump();
#endif
}

}  // namespace

std::atomic<std::uint64_t> failure_line{0};

void set_program_name(std::string_view name) { program_name = name; }

std::string located_message(std::string_view message) {
    std::string text;
    if (const std::uint64_t line = failure_line.load(std::memory_order_relaxed); line != 0) {
        text += "line ";
        text += std::to_string(line);
        text += ": ";
    }
    text += message;
    return text;
}

std::string_view current_program_name() { return program_name; }

void fail_out_of_memory() noexcept {
    write_unallocated_diagnostic("out of memory");
    abort_process();
}

void fail_on_cpu_time_limit(int) noexcept {
    write_unallocated_diagnostic("CPU time limit exceeded");
    exit_process(failure_status);
}

void exit_process(int status) noexcept {
    write_coverage_counters();
    // _exit: nothing is buffered, and no destructor of the run's state needs to run.
    ::_exit(status);  // GCOVR_EXCL_LINE: runs after the counters are written
}

void abort_process() noexcept {
    write_coverage_counters();
    std::abort();  // GCOVR_EXCL_LINE: runs after the counters are written
}

}  // namespace tally
