// Runs a built program under ptrace and records every write it makes to its
// standard output: what a pipe or a file would join together, a trace keeps
// apart.
#pragma once

#include <string>
#include <vector>

#include "support/run_program.hpp"

namespace tally::testing {

struct TracedRun {
    ProgramRun run;  // standard output and error, and how the program ended
    // The bytes of each write to standard output, in order, as each returned.
    std::vector<std::string> writes;
};

// Whether programs can be traced here: not under an emulator, which does
// not pass ptrace on to the program it runs.
bool writes_can_be_traced();

// Runs `program` on `input`, with standard output and standard error going to
// regular files, which take every write whole.
TracedRun trace_writes(const std::string& program, const std::string& input);

}  // namespace tally::testing
