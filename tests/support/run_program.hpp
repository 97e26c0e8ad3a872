// Runs a built program as a child process and collects what it wrote.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tally::testing {

struct ProgramRun {
    std::string standard_output;
    std::string standard_error;
    int exit_status = -1;  // -1 when the child did not exit normally
    int signal = 0;        // the signal that ended it, if one did
};

// Runs `program` with `input` on standard input (a regular file), standard
// output and standard error on pipes that are drained as it runs.
// `prepare_child` runs in the child just before exec, after the descriptors
// are in place: it may close or change them.
ProgramRun run_program(const std::string& program, const std::string& input, const std::vector<std::string>& arguments = {},
                const std::function<void()>& prepare_child = {});

// Waits for `pid` and fills in the exit status or signal of `run`.
void wait_for_child(int pid, ProgramRun& run);

// Reads `fd` until end of file.
std::string read_all(int fd);

// A file in the temporary directory that holds `content` and is removed when
// the process ends; returns a descriptor open for reading at its start.
int temporary_file_with(const std::string& content);

// The paths of the two programs under test.
std::vector<std::string> programs_under_test();

// "kestrel" for ".../kestrel".
std::string program_name(const std::string& path);

}  // namespace tally::testing
