// Runs a built program as a child process and collects what it wrote.
#pragma once

#include <sys/syscall.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tally::testing {

// The most a test gives a program on standard input, and the most it collects
// from one stream of a program: far more than any test needs, so that a
// program that prints forever fails its test instead of filling memory. Past
// it, the helpers below throw, and run_program stops the program first.
inline constexpr std::size_t most_test_bytes = std::size_t{256} << 20;

// Throws, with `what` and the text of errno, unless `ok`: for the system
// calls of the test helpers, whose failure is the test machine's, not the
// program's.
void check(bool ok, const char* what);

struct ProgramRun {
    std::string standard_output;
    std::string standard_error;
    int exit_status = -1;      // -1 when the child did not exit normally
    int signal = 0;            // the signal that ended it, if one did
    long peak_memory_kib = 0;  // its largest resident set, as wait4 reports it
};

// The descriptors that become the child's standard streams; -1 leaves that
// stream closed when the program starts.
struct ChildStreams {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Limits the child starts under; 0 leaves a limit as it is.
struct ChildLimits {
    std::size_t address_space = 0;  // bytes
    std::size_t file_size = 0;      // bytes, the most a write may take a file to
    // Processor time: the soft and the hard limit alike, as `ulimit -t` sets
    // them, or the soft limit alone, with no hard limit.
    std::uint64_t cpu_seconds = 0;
    bool cpu_soft_limit_only = false;
};

// Starts `program` on `streams` with the default action for every signal;
// returns its process id.
int start_program(const std::string& program, const ChildStreams& streams,
                  const std::vector<std::string>& arguments = {}, const ChildLimits& limits = {});

// Whether the programs run under an emulator (a cross build), which does not
// run them as the kernel would: an address-space limit, say, applies to the
// emulator's own mappings too.
bool programs_are_emulated();

// Runs `program` with `input` on standard input (a regular file), standard
// output and standard error on pipes that are drained as it runs. A program
// that writes more than `most_test_bytes` to either is killed, and the run
// throws.
ProgramRun run_program(const std::string& program, const std::string& input,
                       const std::vector<std::string>& arguments = {});

// Waits for `pid` and fills in the exit status or signal and the peak
// memory of `run`.
void wait_for_child(int pid, ProgramRun& run);

// Reads `fd` until end of file; throws past `most_test_bytes`.
std::string read_all(int fd);

// Writes all of `text` to `fd`.
void write_all(int fd, const std::string& text);

// A new file in the temporary directory that is gone once closed: holds
// `content`, at most `most_test_bytes` of it, and the returned descriptor is
// at its start.
int temporary_file_with(const std::string& content);

// All of a regular file's content, from its start.
std::string file_content(int fd);

// The two ends of a new pipe, closed on exec; `flags` as pipe2 takes them.
struct Pipe {
    int read_end = -1;
    int write_end = -1;
};
Pipe make_pipe(int flags = 0);

// Closes `fd` if it is open, and marks it closed (-1).
void close_fd(int& fd);

// A program running with its standard error going to a file, and, when it
// was started with start_reading_output, its standard output to a pipe whose
// read end (`output`) the test holds.
struct Started {
    int pid = -1;
    int error_fd = -1;
    int output = -1;
};

// Starts `program` on `input` and `output`, closing neither, with standard
// error to a new file, under `limits`.
Started start_with_error_file(const std::string& program, int input, int output, const ChildLimits& limits = {});

// Starts `program` on `input` (which the test then closes, if it likes) with
// standard output to a pipe that the test reads from `output`, and standard
// error to a new file.
Started start_reading_output(const std::string& program, int input, const ChildLimits& limits = {});

// Reads what is left of the program's standard output, if the test reads it
// and has not closed it, then waits for the program and collects its exit
// and its standard error.
ProgramRun finish(Started& started);

// Runs `program` on `input` and `error` as its standard input and error (-1
// leaves one closed), collecting standard output through a pipe. Closes neither.
ProgramRun run_on(const std::string& program, int input, int error);

// Waits up to a generous limit for `fd` to hold `expected` from its start;
// returns what arrived. The limit only keeps a broken program from hanging
// the suite.
std::string read_until(int fd, const std::string& expected);

// Reads `fd` to its end in pieces of `piece` bytes, pausing after each of the
// first `pauses`, as a slow consumer would; throws past `most_test_bytes`.
std::string drain_slowly(int fd, std::size_t piece, std::chrono::microseconds pause, int pauses);

// What the kernel says process `pid` is doing: its state ('R' running, 'S'
// asleep in a wait it can be interrupted in, 'T' stopped, ...) and the
// number of the system call it is in, if any.
struct ProcessActivity {
    char state = '?';       // '?' once the process is gone
    long system_call = -1;  // from /proc/<pid>/syscall; -1 when running, or in none
};
ProcessActivity activity_of(int pid);

// Waits until child `pid` sleeps in system call `system_call` (SYS_write,
// say), or until it is stopped, from what the kernel reports of it; false if
// it exits first, or has not got there within a minute, which only keeps a
// broken program from hanging the suite. Under an emulator the kernel
// reports the emulator's system calls, not the program's.
bool wait_until_blocked_in(int pid, long system_call);

// The system call in which poll() waits: poll where the kernel has it (x86-64,
// i386, s390x), ppoll elsewhere.
#ifdef SYS_poll
inline constexpr long system_call_of_poll = SYS_poll;
#else
inline constexpr long system_call_of_poll = SYS_ppoll;
#endif
bool wait_until_stopped(int pid);

// The most address space `pid` has held so far, in KiB (VmPeak).
long peak_address_space_kib(int pid);

// The paths of the two programs under test.
std::vector<std::string> programs_under_test();

// "kestrel" for ".../kestrel".
std::string program_name(const std::string& path);

}  // namespace tally::testing
