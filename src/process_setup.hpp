// What the process needs before a run reads a line: valid standard streams,
// and the signals of a reader that goes away and of resource limits turned
// into failures of the run.
#pragma once

#include <sys/time.h>

#include <cstdint>

namespace tally {

// Turns the signals that a reader who goes away or a resource limit sends
// into failures of the run (one diagnostic line, status 101), and opens any
// closed standard stream on the null device.
void prepare_process();

// How long before the hard processor-time limit the run is told of it.
inline constexpr suseconds_t cpu_limit_warning_microseconds = 100'000;

// The time left, on the process's profiling clock, until a warning
// `cpu_limit_warning_microseconds` before a hard processor-time limit of
// `limit_seconds`, for a process that has used `used` already. Never zero,
// which would disarm a timer: a limit already within the warning gives the
// shortest time there is. Any finite limit fits, up to the largest time the
// timer takes.
timeval time_until_cpu_limit_warning(std::uint64_t limit_seconds, timeval used);

}  // namespace tally
