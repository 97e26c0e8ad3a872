// The readings a test can hold to the same results.
#pragma once

#include <vector>

#include "vector_reading.hpp"

namespace tally::testing {

// The plain reading always, and the vector reading where this build and
// processor can run it.
inline std::vector<Reading> available_readings() {
    if (vector_reading_available()) return {Reading::plain, Reading::vector};
    return {Reading::plain};
}

}  // namespace tally::testing
