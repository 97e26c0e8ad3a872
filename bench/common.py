"""What the benchmark scripts share: the builds they measure, the tools they
need, and the options that let them share a machine (a job count for the
builds and a list of CPUs for everything they run)."""
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The default build (the AVX2 reading where the processor has it), with the
# benchmark programs, and a build of the programs with the plain reading only.
BUILD = ROOT / "build-bench"
BUILD_PLAIN = ROOT / "build-bench-plain"
BUILD_PORTABLE = ROOT / "build-bench-portable"

# Debian's package for each tool a script may need.
PACKAGES = {"valgrind": "valgrind", "/usr/bin/time": "time", "cmake": "cmake", "g++": "g++", "cat": "coreutils"}


def add_machine_options(parser):
    parser.add_argument("--jobs", type=int, help="jobs for the builds (default: the CPUs the script may use)")
    parser.add_argument("--cpus", help="run everything on these CPUs only, as taskset takes them: 2-5 or 0,2,4")


def cpu_list(text):
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def apply_machine_options(options):
    """Pins this script, and so all it starts, to --cpus; sets --jobs."""
    if options.cpus:
        os.sched_setaffinity(0, cpu_list(options.cpus))
    if not options.jobs:
        options.jobs = len(os.sched_getaffinity(0))


def require(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            sys.exit(f"{pathlib.Path(sys.argv[0]).name} needs {tool}: apt-get install {PACKAGES.get(tool, tool)}")


def build(options, variant="default"):
    """Builds the programs in Release and gives the folder: the default build
    with the benchmark programs; "portable", without the AVX2 reading, so
    that this machine reads with the portable code, as one without AVX2
    does; "plain", with the plain reading only."""
    require("cmake", "g++")
    folder, options_of_variant = {
        "default": (BUILD, ["-DTALLY_BENCH=ON"]),
        "portable": (BUILD_PORTABLE, ["-DTALLY_VECTOR=OFF"]),
        "plain": (BUILD_PLAIN, ["-DTALLY_VECTOR=OFF", "-DTALLY_PORTABLE=OFF"]),
    }[variant]
    configure = ["cmake", "-S", ROOT, "-B", folder, "-DCMAKE_BUILD_TYPE=Release", "-DTALLY_TESTS=OFF"]
    configure += options_of_variant
    steps = [configure, ["cmake", "--build", folder, "-j", str(options.jobs)]
             + ([] if variant == "default" else ["--target", "kestrel", "plover"])]
    for step in steps:
        result = subprocess.run(step, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            hint = " (Google Benchmark: apt-get install libbenchmark-dev)" if "benchmark" in result.stderr else ""
            sys.exit(f"building {folder.name} failed{hint}:\n{result.stderr}")
    return folder


def processor_for_a_run():
    """The processor a measured program runs on, with the reader of its pipe
    beside it on the same one: a program whose reader waits on another
    processor pays for waking it on nearly every write, and how often it
    must depends on what the rest of the machine is doing; sharing one
    processor, they take turns, a pipe's buffer at a time, whatever the
    load."""
    return min(os.sched_getaffinity(0))


def measure(command, stdin, stdout, stderr=None, cpu=None):
    """Runs `command` on the descriptors `stdin` and `stdout` (standard error
    to `stderr`, or the null device) and waits for it: its wall seconds, its
    processor seconds (user and system, from the rusage that wait4 gives for
    its own run, its waited-for children included) and its exit status. The
    process is started with posix_spawn, so it holds none of this script's
    work, on processor `cpu` alone where one is given, and is waited for
    before anything else is done."""
    actions = [(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, stdout, 1)]
    if stderr is None:
        actions.append((os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0))
    else:
        actions.append((os.POSIX_SPAWN_DUP2, stderr, 2))
    program = shutil.which(command[0]) or command[0]
    allowed = os.sched_getaffinity(0)
    if cpu is not None:
        # The process inherits the processor this script is on when it starts.
        os.sched_setaffinity(0, {cpu})
    start = time.perf_counter()
    try:
        pid = os.posix_spawn(program, command, os.environ, file_actions=actions)
    finally:
        os.sched_setaffinity(0, allowed)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def run_on_deck(command, deck, sink, scratch):
    """Runs `command` on the file `deck` with standard output to `sink`, a
    regular file in `scratch` ("file") or a pipe that cat drains ("pipe"),
    both on processor_for_a_run(): its wall seconds, processor seconds and
    exit status, as measure gives them."""
    cpu = processor_for_a_run()
    with open(deck, "rb") as stdin:
        drain = None
        if sink == "pipe":
            reader, stdout = os.pipe()
            drain = subprocess.Popen(["cat"], stdin=reader, stdout=subprocess.DEVNULL,
                                     preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
            os.close(reader)
        else:
            stdout = os.open(pathlib.Path(scratch) / "out", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        try:
            result = measure(command, stdin.fileno(), stdout, cpu=cpu)
        finally:
            os.close(stdout)
        if drain:
            drain.wait()
    return result


def progress(text):
    """A line on standard error, for a reader waiting on a long run."""
    print(f"  ... {text}", file=sys.stderr, flush=True)


def pair_ratio_text(ratios, below_floor_impossible=False):
    """The median of a program's pair ratios against the baseline, with their
    middle half (first to third quartile): '1.063  (middle half 1.035 to
    1.084)'. Where the baseline is a floor that no program can go below, a
    middle half that reaches below 1 says only that the rounds swung too much
    to tell, and that is what is printed instead of a ratio."""
    quartiles = statistics.quantiles(ratios, n=4) if len(ratios) > 1 else [ratios[0]] * 3
    if below_floor_impossible and quartiles[0] < 1:
        return f"too noisy to conclude  (middle half from below the floor to {quartiles[2]:5.3f})"
    return f"{statistics.median(ratios):5.3f}  (middle half {quartiles[0]:5.3f} to {quartiles[2]:5.3f})"


def instructions(command, deck):
    """The instructions callgrind counts for one run of `command` on `deck`."""
    with open(deck, "rb") as stdin:
        result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", *command],
                                stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    match = re.search(r"Collected : (\d+)", result.stderr)
    if not match:
        sys.exit(f"{pathlib.Path(sys.argv[0]).name}: callgrind gave no count for {command}:\n{result.stderr}")
    return int(match.group(1))
