// The failure path of the programs themselves: report and exit.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "failure.hpp"

namespace tally {

void fail(std::string_view message) {
    std::string diagnostic{current_program_name()};
    diagnostic += ": ";
    diagnostic += located_message(message);
    diagnostic += '\n';
    // If standard error itself cannot be written to, the exit status still
    // tells the caller that the run failed. One that is non-blocking and full
    // is waited for, like standard output.
    std::size_t written = 0;
    while (written < diagnostic.size()) {
        const ssize_t result = ::write(STDERR_FILENO, diagnostic.data() + written, diagnostic.size() - written);
        if (result > 0) {
            written += static_cast<std::size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR) continue;
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd request{STDERR_FILENO, POLLOUT, 0};
            if (::poll(&request, 1, -1) >= 0 || errno == EINTR) continue;
        }
        break;
    }
    // _exit: nothing is buffered, and no destructor of the run's state needs to run.
    ::_exit(failure_status);
}

}  // namespace tally
