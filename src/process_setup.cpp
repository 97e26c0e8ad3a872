#include "process_setup.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "failure.hpp"

namespace tally {

namespace {

bool is_closed(int fd) { return ::fcntl(fd, F_GETFL) == -1 && errno == EBADF; }

// At the hard processor-time limit the kernel sends SIGKILL, which cannot be
// caught, and where the soft limit is as high (`ulimit -t` sets both) no
// SIGXCPU comes first. The kernel counts the limit on the process's sampled
// clock, which gives a whole tick to whoever runs at it: on a busy processor
// it runs ahead of the precise clock. The profiling timer counts that same
// clock, so a warning set on it comes before the limit whatever the load. A
// run without a limit pays for getrlimit alone.
void warn_before_the_hard_cpu_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_max == RLIM_INFINITY) return;
    // The timer counts from now, the limit from the start of the process.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    timeval used{};
    timeradd(&usage.ru_utime, &usage.ru_stime, &used);
    itimerval timer{};
    timer.it_value = time_until_cpu_limit_warning(limit.rlim_max, used);
    ::setitimer(ITIMER_PROF, &timer, nullptr);
}

}  // namespace

timeval time_until_cpu_limit_warning(std::uint64_t limit_seconds, timeval used) {
    // In seconds and microseconds, as the timer takes them: any limit fits,
    // up to the largest time the timer takes.
    constexpr auto most_seconds = static_cast<std::uint64_t>(std::numeric_limits<time_t>::max());
    const timeval limit{static_cast<time_t>(std::min(limit_seconds, most_seconds)), 0};
    const timeval warning{0, cpu_limit_warning_microseconds};
    timeval owed{}, left{};
    timeradd(&used, &warning, &owed);
    if (!timercmp(&limit, &owed, >)) return {0, 1};
    timersub(&limit, &owed, &left);
    return left;
}

void prepare_process() {
    // A write to a pipe whose reader has gone, or past the file-size limit,
    // raises a signal that would end the run without a word; ignored, the
    // write fails (EPIPE, EFBIG) and is reported like any other failed write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // The processor-time limit cannot be turned into a failed call: the soft
    // limit's signal and the warning before the hard one are reported where
    // they arrive.
    std::signal(SIGXCPU, fail_on_cpu_time_limit);
    std::signal(SIGPROF, fail_on_cpu_time_limit);
    warn_before_the_hard_cpu_limit();
    int null_fd = -1;
    for (int fd = 0; fd <= 2; ++fd) {
        if (!is_closed(fd)) continue;
        // open() takes the lowest free descriptor: `fd` itself, the first
        // closed one, so the null device never holds a descriptor past 2.
        if (null_fd < 0) null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd < 0) return;
        if (null_fd != fd) ::dup2(null_fd, fd);
    }
}

}  // namespace tally
