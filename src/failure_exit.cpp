// The failure path of the programs themselves: report and exit.
#include <unistd.h>

#include <cerrno>

#include "failure.hpp"

namespace tally {

void fail(std::string_view message) {
    std::string diagnostic{current_program_name()};
    diagnostic += ": ";
    diagnostic += located_message(message);
    diagnostic += '\n';
    // Best effort: if standard error itself cannot be written to, the exit
    // status still tells the caller that the run failed.
    std::size_t written = 0;
    while (written < diagnostic.size()) {
        const ssize_t result = ::write(STDERR_FILENO, diagnostic.data() + written, diagnostic.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) break;
        written += static_cast<std::size_t>(result);
    }
    // _exit: nothing is buffered, and no destructor of the run's state needs to run.
    ::_exit(failure_status);
}

}  // namespace tally
