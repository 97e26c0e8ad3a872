// The failure path of the programs themselves: report and exit.
#include <unistd.h>

#include "failure.hpp"
#include "streams.hpp"

namespace tally {

void fail(std::string_view message) {
    std::string diagnostic{current_program_name()};
    diagnostic += ": ";
    diagnostic += located_message(message);
    diagnostic += '\n';
    // If standard error itself cannot be written to, the exit status still
    // tells the caller that the run failed. One that is non-blocking and full
    // is waited for, like standard output.
    write_fully(STDERR_FILENO, diagnostic);
    // _exit: nothing is buffered, and no destructor of the run's state needs to run.
    ::_exit(failure_status);
}

}  // namespace tally
