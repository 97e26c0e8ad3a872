// The count of the lines a run has processed.
#pragma once

#include <cstdint>

#include "checked.hpp"

namespace tally {

// A signed 32-bit count, as the banner prints it: the line that would take it
// past 2,147,483,647 ends the run, once it has been echoed and scored.
class LineCount {
   public:
    LineCount() = default;
    // A count that starts at `lines`, as if that many had been processed.
    explicit LineCount(std::int32_t lines) : lines_(lines) {}

    void add_line() { lines_ = checked_add(lines_, std::int32_t{1}); }

    std::int32_t lines() const { return lines_; }
    // The number of the line being read next, counting from 1.
    std::uint64_t next_line() const { return static_cast<std::uint64_t>(lines_) + 1; }

   private:
    std::int32_t lines_ = 0;
};

}  // namespace tally
