/*
 * Throws a failed check's located message as a RunFailure, which failure_of catches and returns as
 * text.
 */
#include "failure_throw.hpp"

#include "failure.hpp"

namespace tally {

void fail(std::string_view message) { throw testing::RunFailure{located_message(message)}; }

namespace testing {

std::optional<std::string> failure_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunFailure& failure) {
        // The message is already built; a line left set could leak into later diagnostics.
        clear_failure_line();
        return failure.message;
    }
    return std::nullopt;
}

}  // namespace testing
}  // namespace tally
