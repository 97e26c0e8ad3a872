/*
 * Writes a whole buffer by looping over the result of each write, with a poll between attempts
 * when the descriptor is full.
 */
#include "descriptors.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tally {

bool wait_until_ready(int fd, short events) {
    pollfd request{fd, events, 0};
    while (::poll(&request, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    // An error or hang-up also ends the poll, and the caller's next call on `fd` meets it.
    return true;
}

int finish_writing(int fd, std::string_view bytes, ssize_t result) {
    while (true) {
        if (result > 0) {
            // A short write: the rest is sent next.
            bytes.remove_prefix(static_cast<std::size_t>(result));
            if (bytes.empty()) return 0;
        } else if (result == 0) {
            // A write that takes nothing would be repeated forever.
            return EIO;
        } else if (errno != EINTR && !((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, POLLOUT))) {
            return errno;
        }
        result = ::write(fd, bytes.data(), bytes.size());
    }
}

int write_fully(int fd, std::string_view bytes) {
    // Without this, a write of no bytes could return 0, which finish_writing turns into EIO.
    if (bytes.empty()) return 0;
    return finish_writing(fd, bytes, ::write(fd, bytes.data(), bytes.size()));
}

}  // namespace tally
