// The check that a run ended with one diagnostic line, for the tests that run
// the built programs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.hpp"

namespace tally::testing {

// Status 101, no signal, and standard error exactly one line: the program's
// name, ": " and `message` (which names the input line where one applies).
inline void expect_one_diagnostic(const ProgramRun& run, const std::string& program, const std::string& message) {
    EXPECT_EQ(run.exit_status, 101);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.standard_error, program_name(program) + ": " + message + "\n");
}

}  // namespace tally::testing
