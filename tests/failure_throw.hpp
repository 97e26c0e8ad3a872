// In the unit tests a failed check throws instead of ending the process, so
// that a test can look at the diagnostic it would have printed.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tally::testing {

struct RunFailure {
    std::string message;  // as it would follow "<program>: " on standard error
};

// The diagnostic of the failure that `action` ran into, or nothing if it completed.
std::optional<std::string> failure_of(const std::function<void()>& action);

}  // namespace tally::testing
