// The failure path of the programs themselves: report and exit.
#include <unistd.h>

#include "descriptors.hpp"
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
    write_fully(STDERR_FILENO, diagnostic);
    exit_process(failure_status);
}

}  // namespace tally
