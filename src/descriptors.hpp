// Waiting on and writing to file descriptors: what the line reader, the line
// writer and the failure path share. It includes nothing of the program.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace tally {

// A non-blocking descriptor that is not ready is not an end or a failure:
// waits until `fd` is ready for `events` (POLLIN, POLLOUT). False if the wait
// itself failed.
bool wait_until_ready(int fd, short events);

// Writes all of `bytes` to `fd`, retrying an interrupted write, waiting while
// a non-blocking descriptor is full and finishing short writes. Returns 0, or
// the error number of what failed: the write, or the wait for a full
// descriptor (EIO for a write that took nothing).
int write_fully(int fd, std::string_view bytes);

// The same for `bytes` whose first write has been made already and returned
// `first_result`.
int finish_writing(int fd, std::string_view bytes, ssize_t first_result);

}  // namespace tally
