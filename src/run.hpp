// A whole run of the card tally over standard input.
#pragma once

#include <string_view>

namespace tally {

// Reads, echoes and scores every card line of standard input, runs the copy
// cascade and prints the report; returns the exit status of a completed run.
// Diagnostics start with `program_name`.
int run_tally(std::string_view program_name);

}  // namespace tally
