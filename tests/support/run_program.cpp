#include "run_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/emulator.hpp"

namespace tally::testing {

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

namespace {

// Throws if `bytes` are more than a test may give or collect.
void check_size(std::size_t bytes, const char* what) {
    if (bytes > most_test_bytes) {
        throw std::runtime_error(std::string(what) + ": more than " + std::to_string(most_test_bytes >> 20) + " MiB");
    }
}

}  // namespace

int temporary_file_with(const std::string& content) {
    check_size(content.size(), "input for a program");
    char path[] = "/tmp/tally-test-XXXXXX";
    const int fd = ::mkostemp(path, O_CLOEXEC);
    check(fd >= 0, "mkostemp");
    ::unlink(path);
    write_all(fd, content);
    check(::lseek(fd, 0, SEEK_SET) == 0, "lseek");
    return fd;
}

std::string file_content(int fd) {
    check(::lseek(fd, 0, SEEK_SET) == 0, "lseek");
    return read_all(fd);
}

void write_all(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = ::write(fd, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR) continue;
        check(result > 0, "write");
        written += static_cast<std::size_t>(result);
    }
}

std::string read_all(int fd) {
    std::string text;
    std::array<char, 65536> chunk;
    while (true) {
        const ssize_t result = ::read(fd, chunk.data(), chunk.size());
        if (result < 0 && errno == EINTR) continue;
        check(result >= 0, "read");
        if (result == 0) return text;
        text.append(chunk.data(), static_cast<std::size_t>(result));
        check_size(text.size(), "output read from a program");
    }
}

void wait_for_child(int pid, ProgramRun& run) {
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) check(errno == EINTR, "wait4");
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.peak_memory_kib = usage.ru_maxrss;
}

Pipe make_pipe(int flags) {
    int ends[2];
    check(::pipe2(ends, O_CLOEXEC | flags) == 0, "pipe2");
    return {ends[0], ends[1]};
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

Started start_with_error_file(const std::string& program, int input, int output, const ChildLimits& limits) {
    const int error_fd = temporary_file_with("");
    return {start_program(program, {input, output, error_fd}, {}, limits), error_fd};
}

Started start_reading_output(const std::string& program, int input, const ChildLimits& limits) {
    Pipe output = make_pipe();
    Started started = start_with_error_file(program, input, output.write_end, limits);
    close_fd(output.write_end);
    started.output = output.read_end;
    return started;
}

ProgramRun finish(Started& started) {
    ProgramRun run;
    if (started.output >= 0) run.standard_output = read_all(started.output);
    close_fd(started.output);
    wait_for_child(started.pid, run);
    run.standard_error = file_content(started.error_fd);
    ::close(started.error_fd);
    return run;
}

namespace {

// The first line of /proc/<pid>/<file>, or nothing once the process is gone.
std::string proc_text(int pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string text;
    std::getline(in, text, '\0');
    return text;
}

}  // namespace

ProgramRun run_on(const std::string& program, int input, int error) {
    Pipe output = make_pipe();
    const int pid = start_program(program, {input, output.write_end, error});
    close_fd(output.write_end);
    ProgramRun run;
    run.standard_output = read_all(output.read_end);
    close_fd(output.read_end);
    wait_for_child(pid, run);
    return run;
}

std::string read_until(int fd, const std::string& expected) {
    std::string text;
    char chunk[4096];
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.size() < expected.size() && std::chrono::steady_clock::now() < give_up) {
        pollfd request{fd, POLLIN, 0};
        if (::poll(&request, 1, 100) <= 0) continue;
        const ssize_t result = ::read(fd, chunk, sizeof chunk);
        if (result <= 0) break;
        text.append(chunk, static_cast<std::size_t>(result));
    }
    return text;
}

std::string drain_slowly(int fd, std::size_t piece, std::chrono::microseconds pause, int pauses) {
    std::string text;
    std::string chunk(piece, '\0');
    for (int round = 0;; ++round) {
        const ssize_t result = ::read(fd, chunk.data(), chunk.size());
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return text;
        text.append(chunk.data(), static_cast<std::size_t>(result));
        if (text.size() > most_test_bytes) throw std::runtime_error("more output than any test expects");
        if (round < pauses) std::this_thread::sleep_for(pause);
    }
}

ProcessActivity activity_of(int pid) {
    ProcessActivity activity;
    // The state follows the name in parentheses, which may hold spaces.
    const std::string stat = proc_text(pid, "stat");
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) return activity;
    activity.state = stat[name_end + 2];
    // "running" while on a processor, "-1 ..." outside a system call, else
    // the call's number and its arguments.
    const std::string call = proc_text(pid, "syscall");
    if (!call.empty() && call[0] >= '0' && call[0] <= '9') activity.system_call = std::stol(call);
    return activity;
}

namespace {

// Waits until what the kernel reports of `pid` satisfies `reached`, looking
// again every millisecond; false if the process exits first, or after a
// minute, which only keeps a broken program from hanging the suite.
template <typename Reached>
bool wait_for_activity(int pid, Reached reached) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < give_up) {
        if (reached(activity_of(pid))) return true;
        // A child that has exited is a zombie and never blocks again.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace

bool wait_until_blocked_in(int pid, long system_call) {
    return wait_for_activity(pid, [&](const ProcessActivity& activity) {
        return activity.state == 'S' && activity.system_call == system_call;
    });
}

bool wait_until_stopped(int pid) {
    return wait_for_activity(pid, [](const ProcessActivity& activity) { return activity.state == 'T'; });
}

long peak_address_space_kib(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("VmPeak:")) return std::stol(line.substr(7));
    }
    return -1;
}

bool programs_are_emulated() { return !emulator_command.empty(); }

int start_program(const std::string& program, const ChildStreams& streams, const std::vector<std::string>& arguments,
                  const ChildLimits& limits) {
    std::vector<std::string> argv_text = emulator_command;
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argv_text) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    check(pid >= 0, "fork");
    if (pid != 0) return pid;
    // A test ended by its timeout takes the program with it, so that a
    // program that never ends does not go on running, or hold the pipes of
    // the test's caller open, after the test is gone. One whose test is gone
    // already does not start.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(125);
    // The child: the descriptors handed in are all above 2, so none is
    // overwritten before it is used.
    const std::array<int, 3> sources{streams.input, streams.output, streams.error};
    for (int target = 0; target < 3; ++target) {
        if (sources[target] < 0) {
            ::close(target);
        } else {
            ::dup2(sources[target], target);
        }
    }
    // The program must not rely on the signal dispositions of its parent.
    for (const int signal : {SIGPIPE, SIGXFSZ, SIGXCPU, SIGPROF}) ::signal(signal, SIG_DFL);
    // A program that aborts, or dies of a limit's signal, leaves no core file behind.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const auto set_limit = [](int resource, rlim_t soft, rlim_t hard) {
        const rlimit limit{soft, hard};
        if (::setrlimit(resource, &limit) != 0) ::_exit(126);
    };
    if (limits.address_space != 0) set_limit(RLIMIT_AS, limits.address_space, limits.address_space);
    // The soft limit alone, which a coverage build raises to write its counters.
    rlimit file_size;
    if (limits.file_size != 0 && ::getrlimit(RLIMIT_FSIZE, &file_size) == 0) {
        set_limit(RLIMIT_FSIZE, limits.file_size, file_size.rlim_max);
    }
    if (limits.cpu_seconds != 0) {
        const auto seconds = static_cast<rlim_t>(limits.cpu_seconds);
        set_limit(RLIMIT_CPU, seconds, limits.cpu_soft_limit_only ? RLIM_INFINITY : seconds);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

ProgramRun run_program(const std::string& program, const std::string& input,
                       const std::vector<std::string>& arguments) {
    const int input_fd = temporary_file_with(input);
    int output_pipe[2];
    int error_pipe[2];
    check(::pipe2(output_pipe, O_CLOEXEC) == 0 && ::pipe2(error_pipe, O_CLOEXEC) == 0, "pipe2");
    const int pid = start_program(program, {input_fd, output_pipe[1], error_pipe[1]}, arguments);
    ::close(input_fd);
    ::close(output_pipe[1]);
    ::close(error_pipe[1]);

    // Drain both pipes together, so that neither can fill up and stall the child.
    ProgramRun run;
    std::array<pollfd, 2> open_pipes{pollfd{output_pipe[0], POLLIN, 0}, pollfd{error_pipe[0], POLLIN, 0}};
    std::array<std::string*, 2> sinks{&run.standard_output, &run.standard_error};
    std::array<char, 65536> chunk;
    while (open_pipes[0].fd >= 0 || open_pipes[1].fd >= 0) {
        if (::poll(open_pipes.data(), open_pipes.size(), -1) < 0) {
            check(errno == EINTR, "poll");
            continue;
        }
        for (std::size_t i = 0; i < open_pipes.size(); ++i) {
            if (open_pipes[i].fd < 0 || open_pipes[i].revents == 0) continue;
            const ssize_t result = ::read(open_pipes[i].fd, chunk.data(), chunk.size());
            if (result > 0) {
                sinks[i]->append(chunk.data(), static_cast<std::size_t>(result));
                if (sinks[i]->size() > most_test_bytes) {
                    ::kill(pid, SIGKILL);
                    wait_for_child(pid, run);
                    for (const pollfd& open_pipe : open_pipes) {
                        if (open_pipe.fd >= 0) ::close(open_pipe.fd);
                    }
                    check_size(sinks[i]->size(),
                               i == 0 ? "standard output of a program" : "standard error of a program");
                }
            } else if (result == 0 || errno != EINTR) {
                ::close(open_pipes[i].fd);
                open_pipes[i].fd = -1;
            }
        }
    }
    wait_for_child(pid, run);
    return run;
}

std::vector<std::string> programs_under_test() { return {KESTREL_PATH, PLOVER_PATH}; }

std::string program_name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace tally::testing
