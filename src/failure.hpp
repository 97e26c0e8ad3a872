// The one way a run ends early: a diagnostic on standard error and exit
// status 101. Failures are never handed back to a caller.
//
// `fail` is defined twice, once for each kind of binary: for the programs in
// failure_exit.cpp, which writes the diagnostic and exits; for the unit tests
// and the fuzzer in tests/failure_throw.cpp, which throws it instead, so that
// a test can read it. Everything else here is shared.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace tally {

inline constexpr int failure_status = 101;

// The name that starts every diagnostic ("kestrel", "plover").
void set_program_name(std::string_view name);
std::string_view current_program_name();

// The input line that the run is working on, named in diagnostics; 0 while
// it works on none (before the first line, after the last). Atomic, so that
// the handler of the processor-time limit reads it whole on 32-bit machines
// too; where the word is 64 bits wide, a relaxed store is a plain store.
extern std::atomic<std::uint64_t> failure_line;
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "a signal handler reads failure_line");
inline void set_failure_line(std::uint64_t line) { failure_line.store(line, std::memory_order_relaxed); }
inline void clear_failure_line() { set_failure_line(0); }

// The diagnostic for `message` with the current line number: "line 3: ...".
std::string located_message(std::string_view message);

// Ends the run: writes "<program>: " and the located message to standard
// error as one line, and exits with status 101. Every line of standard output
// has already been written when it was completed, so nothing is owed there.
[[noreturn]] void fail(std::string_view message);

// Ends the run when memory runs out, which is not one of its checked
// failures: writes "<program>: line N: out of memory" (without the line where
// none is being read) to standard error without allocating, and aborts.
[[noreturn]] void fail_out_of_memory() noexcept;

// A handler for the signals of the processor-time limit (SIGXCPU at the soft
// limit, SIGPROF from the warning before the hard one), which would
// otherwise end the run without a word: it writes "<program>: line N: CPU
// time limit exceeded" like fail_out_of_memory, and exits with status 101.
void fail_on_cpu_time_limit(int signal_number) noexcept;

// How the process ends once its diagnostic is written: at once, since no
// stream holds anything back. A coverage build writes its counters first, so
// that the runs that fail are counted too.
[[noreturn]] void exit_process(int status) noexcept;
[[noreturn]] void abort_process() noexcept;

}  // namespace tally
