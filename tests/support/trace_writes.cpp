#include "support/trace_writes.hpp"

#include "support/run_program.hpp"

#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tally::testing {

namespace {

// The child: stops for the tracer to attach its options, then runs the
// program with `input`, `output` and `error` as its standard streams.
[[noreturn]] void run_traced_child(const std::string& program, int input, int output, int error) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) ::_exit(125);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(error, 2);
    ::signal(SIGPIPE, SIG_DFL);
    // LeakSanitizer traces the process itself at exit, which a process that
    // is traced already cannot be.
    std::string options = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    ::setenv("ASAN_OPTIONS", (options + ":detect_leaks=0").c_str(), 1);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(126);
    ::raise(SIGSTOP);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execv(argv[0], argv);
    ::_exit(127);
}

}  // namespace

bool writes_can_be_traced() { return !programs_are_emulated(); }

TracedRun trace_writes(const std::string& program, const std::string& input) {
    const int input_fd = temporary_file_with(input);
    const int output_fd = temporary_file_with("");
    const int error_fd = temporary_file_with("");
    const pid_t pid = ::fork();
    check(pid >= 0, "fork");
    if (pid == 0) run_traced_child(program, input_fd, output_fd, error_fd);
    ::close(input_fd);

    int status = 0;
    check(::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status), "waitpid for the traced child");
    check(
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL) == 0,
        "PTRACE_SETOPTIONS");
    // The sizes each write to standard output returned; a write that was
    // entered but not left yet is pending.
    std::vector<long long> write_sizes;
    bool write_to_output_pending = false;
    int signal_to_deliver = 0;
    TracedRun traced;
    while (true) {
        check(::ptrace(PTRACE_SYSCALL, pid, nullptr, signal_to_deliver) == 0, "PTRACE_SYSCALL");
        signal_to_deliver = 0;
        while (::waitpid(pid, &status, 0) < 0) check(errno == EINTR, "waitpid");
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            check(::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0, "PTRACE_GET_SYSCALL_INFO");
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                write_to_output_pending = info.entry.nr == SYS_write && info.entry.args[0] == 1;
            } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && write_to_output_pending) {
                if (info.exit.rval > 0) write_sizes.push_back(info.exit.rval);
                write_to_output_pending = false;
            }
        } else if (stop != SIGTRAP) {
            // A signal of the program's own (SIGABRT, say) goes on to it; the
            // trap of the exec does not.
            signal_to_deliver = stop;
        }
    }
    if (WIFEXITED(status)) traced.run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) traced.run.signal = WTERMSIG(status);
    traced.run.standard_output = file_content(output_fd);
    traced.run.standard_error = file_content(error_fd);
    ::close(output_fd);
    ::close(error_fd);
    std::size_t offset = 0;
    for (const long long size : write_sizes) {
        traced.writes.push_back(traced.run.standard_output.substr(offset, static_cast<std::size_t>(size)));
        offset += static_cast<std::size_t>(size);
    }
    return traced;
}

}  // namespace tally::testing
