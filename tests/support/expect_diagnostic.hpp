// The check that a run ended with one diagnostic line, for the tests that run
// the built programs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.hpp"

namespace tally::testing {

// Status 101, no signal, and standard error one line that starts with the
// program's name and holds `text`.
inline void expect_one_diagnostic(const ProgramRun& run, const std::string& program, const std::string& text) {
    EXPECT_EQ(run.exit_status, 101);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.standard_error.rfind(program_name(program) + ": ", 0), 0U) << run.standard_error;
    EXPECT_EQ(run.standard_error.find('\n'), run.standard_error.size() - 1) << run.standard_error;
    EXPECT_NE(run.standard_error.find(text), std::string::npos) << run.standard_error;
}

}  // namespace tally::testing
