"""What the benchmark scripts share: the builds they measure, the tools they
need, and the options that let them share a machine (a job count for the
builds and a list of CPUs for everything they run)."""
import os
import pathlib
import shutil
import statistics
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The default build (the vector reading where the processor has it), with the
# benchmark programs, and a build of the programs with the plain reading only.
BUILD = ROOT / "build-bench"
BUILD_PLAIN = ROOT / "build-bench-plain"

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


def build(options, plain=False):
    """Builds the programs in Release, with the benchmark programs unless
    `plain`, where only the plain reading is built in; gives the folder."""
    require("cmake", "g++")
    folder = BUILD_PLAIN if plain else BUILD
    configure = ["cmake", "-S", ROOT, "-B", folder, "-DCMAKE_BUILD_TYPE=Release", "-DTALLY_TESTS=OFF"]
    configure += ["-DTALLY_VECTOR=OFF"] if plain else ["-DTALLY_BENCH=ON"]
    steps = [configure, ["cmake", "--build", folder, "-j", str(options.jobs)]
             + (["--target", "kestrel", "plover"] if plain else [])]
    for step in steps:
        result = subprocess.run(step, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if result.returncode != 0:
            hint = " (Google Benchmark: apt-get install libbenchmark-dev)" if "benchmark" in result.stderr else ""
            sys.exit(f"building {folder.name} failed{hint}:\n{result.stderr}")
    return folder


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
