#!/usr/bin/env bash
# Measures the program's heaviest job, the search at speed -1 and 5 V
# (18,676 trace lines, then "Error 6"), against what the machine does with
# the same bytes, and prints the ratios side by side. Only the ratios mean
# anything on a shared machine: each pair of runs is taken back to back and
# the median of the pairs' ratios is shown.
#
#   scripts/bench.sh [--runs N] [--build DIR] [--binary FILE] [--static] [--proof]
#
#   transcript   the run with standard output to /dev/null, against cat of
#                its own transcript to /dev/null
#   floor        a program that does nothing but link the same shared
#                libraries, against the same cat: the least the
#                transcript's ratio could come to with them
#   pty          the run on a pseudo-terminal of 80x25 drained as fast as a
#                reader can, against cat of the same terminal bytes into the
#                same kind of pseudo-terminal, drained the same way
#   87=N         the transcript-mode run under the software arithmetic,
#                against the same run under the native one
#   bytes        bytes sent to the terminal against the transcript's bytes
#   start-up     to the first prompt (input at its end there), and peak
#                RSS (with GNU time, when installed), against /bin/true
#   --static     also builds BUILD-static with -DKMITOCET_STATIC_LIBRARIES=ON
#                and sets its start-up and peak RSS beside this build's
#   instructions per trace line (valgrind's callgrind, when installed), for
#                the -1 run and for one whose numbers start at 1E+32
#
# --proof also builds and runs kmitocet_format_proof: the number format
# against the printf-based reference on every finite non-negative single
# and millions of 80-bit values (minutes; uses every processor).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=15
build=build/bench
binary=
proof=false
static=false
while [ $# -gt 0 ]; do
  case "$1" in
  --runs) runs=$2; shift 2 ;;
  --build) build=$2; shift 2 ;;
  --binary) binary=$2; shift 2 ;;
  --proof) proof=true; shift ;;
  --static) static=true; shift ;;
  *)
    echo "usage: scripts/bench.sh [--runs N] [--build DIR] [--binary FILE] [--static] [--proof]" >&2
    exit 2
    ;;
  esac
done

if [ -z "$binary" ] || $proof; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  targets=(kmitocet)
  $proof && targets+=(kmitocet_format_proof)
  cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" >/dev/null
fi
binary=${binary:-$build/kmitocet}
static_binary=
if $static; then
  cmake -S . -B "$build-static" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKMITOCET_STATIC_LIBRARIES=ON >/dev/null
  cmake --build "$build-static" --parallel "$(nproc)" --target kmitocet >/dev/null
  static_binary=$build-static/kmitocet
fi

# What the dynamic loader alone costs this build's start-up: a program that
# does nothing but link MPFR, GMP and the C++ run-time as shared libraries,
# as the program does. Its ratio to cat is the least the transcript's could
# come down to without linking them otherwise.
floor_dir=$(mktemp -d)
trap 'rm -rf "$floor_dir"' EXIT
floor_binary=
if "${CXX:-c++}" -O2 -x c++ - -o "$floor_dir/floor" -lmpfr -lgmp -Wl,-z,relro,-z,now \
  2>/dev/null <<'FLOOR'; then
#include <gmp.h>
#include <mpfr.h>
#include <string>
// Each library is used, so that a linker told --as-needed keeps all three.
int main(int argc, char** argv) {
    const std::string name(argv[0]);
    return argc > 5 && name.size() == std::string(mpfr_get_version()).size() + sizeof gmp_version;
}
FLOOR
  floor_binary=$floor_dir/floor
fi

python3 - "$binary" "$runs" "$static_binary" "$floor_binary" <<'PYTHON'
import fcntl, os, pty, resource, select, signal, statistics, struct, subprocess, sys, tempfile, termios, time

binary, runs, static_binary, floor_binary = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
keys = b"-1\n5\n"
env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
scratch = tempfile.mkdtemp(prefix="kmitocet-bench-")


keys_file = os.path.join(scratch, "keys")
with open(keys_file, "wb") as f:
    f.write(keys)


def timed(argv, stdin_path=os.devnull, environment=env):
    """Seconds from start to exit of one run, its input from a file and its
    output to /dev/null."""
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as null:
        start = time.perf_counter()
        subprocess.run(argv, stdin=stdin, stdout=null, stderr=null, env=environment)
        return time.perf_counter() - start


def peak_rss(argv, stdin_path=os.devnull):
    """Peak RSS in KiB, from GNU time: a child of this Python would count
    the pages it was forked with."""
    with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as null:
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdin=stdin, stdout=null,
                                stderr=subprocess.PIPE, env=env)
    return int(result.stderr.split()[-1])


def in_pty(argv, answers=()):
    """Runs argv on a new 80x25 pseudo-terminal, reading all it writes as
    fast as it comes; each answer is typed once its prompt has appeared.
    Returns the seconds from start to the end of output, and the bytes."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))

    def child_setup():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    start = time.perf_counter()
    process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                               preexec_fn=child_setup, close_fds=True)
    os.close(slave)
    out = bytearray()
    pending = list(answers)
    seen = 0
    while True:
        try:
            chunk = os.read(master, 1 << 16)
        except OSError:
            break
        if not chunk:
            break
        out += chunk
        while pending and out.find(pending[0][0], seen) >= 0:
            seen = out.find(pending[0][0], seen) + len(pending[0][0])
            os.write(master, pending[0][1])
            pending.pop(0)
    took = time.perf_counter() - start
    process.wait()
    os.close(master)
    return took, bytes(out)


def paired(first, second):
    """Median of first/second over the runs, and each median alone; the
    order alternates so that neither side always runs warm."""
    ratios, a, b = [], [], []
    for i in range(runs):
        if i % 2 == 0:
            x = first(); y = second()
        else:
            y = second(); x = first()
        a.append(x); b.append(y); ratios.append(x / y)
    return statistics.median(ratios), statistics.median(a), statistics.median(b)


# The transcript, and the bytes a terminal gets.
transcript = subprocess.run([binary], input=keys, stdout=subprocess.PIPE, env=env).stdout
transcript_file = os.path.join(scratch, "transcript")
with open(transcript_file, "wb") as f:
    f.write(transcript)
lines = transcript.count(b"\n f ")
answers = [(b"(odpovida", b"-1\r"), (b"(3 nebo 5V)", b"5\r")]
_, terminal_bytes = in_pty([binary], answers)
terminal_file = os.path.join(scratch, "terminal")
with open(terminal_file, "wb") as f:
    f.write(terminal_bytes)

rows = []
ratio, mine, theirs = paired(lambda: timed([binary], keys_file),
                             lambda: timed(["cat", transcript_file]))
rows.append(("transcript mode vs cat of the transcript", ratio,
             f"{mine * 1e3:.2f} ms vs {theirs * 1e3:.2f} ms"))
if floor_binary:
    ratio, mine, theirs = paired(lambda: timed([floor_binary]),
                                 lambda: timed(["cat", transcript_file]))
    rows.append(("an empty program on the same libraries vs cat", ratio,
                 f"{mine * 1e3:.2f} ms vs {theirs * 1e3:.2f} ms"))
software = dict(env, **{"87": "N"})
ratio, mine, theirs = paired(lambda: timed([binary], keys_file, software),
                             lambda: timed([binary], keys_file))
rows.append(("transcript mode, 87=N vs the native arithmetic", ratio,
             f"{mine * 1e3:.2f} ms vs {theirs * 1e3:.2f} ms"))
ratio, mine, theirs = paired(lambda: in_pty([binary], answers)[0],
                             lambda: in_pty(["cat", terminal_file])[0])
rows.append(("pty 80x25 drained vs cat of its bytes into a pty", ratio,
             f"{mine * 1e3:.2f} ms vs {theirs * 1e3:.2f} ms"))
rows.append(("bytes to the terminal vs the transcript", len(terminal_bytes) / len(transcript),
             f"{len(terminal_bytes)} vs {len(transcript)} bytes"))
ratio, mine, theirs = paired(lambda: timed([binary]), lambda: timed(["/bin/true"]))
rows.append(("start-up to the first prompt vs /bin/true", ratio,
             f"{mine * 1e3:.2f} ms vs {theirs * 1e3:.2f} ms"))
if os.access("/usr/bin/time", os.X_OK):
    rss = statistics.median(peak_rss([binary]) for _ in range(5))
    true_rss = statistics.median(peak_rss(["/bin/true"]) for _ in range(5))
    run_rss = statistics.median(peak_rss([binary], keys_file) for _ in range(5))
    rows.append(("peak RSS at start-up vs /bin/true", rss / true_rss,
                 f"{rss} KiB vs {true_rss} KiB ({run_rss} KiB for the whole -1 run)"))
if static_binary:
    ratio, mine, theirs = paired(lambda: timed([binary]), lambda: timed([static_binary]))
    rows.append(("start-up, this build vs the static one", ratio,
                 f"{mine * 1e3:.2f} ms vs {theirs * 1e3:.2f} ms"))
    if os.access("/usr/bin/time", os.X_OK):
        static_rss = statistics.median(peak_rss([static_binary]) for _ in range(5))
        rows.append(("peak RSS at start-up, this build vs the static one", rss / static_rss,
                     f"{rss} KiB vs {static_rss} KiB"))

print(f"{binary}: {lines} trace lines, {runs} paired runs, medians")
for name, ratio, detail in rows:
    print(f"  {name:<50} {ratio:6.2f}x   {detail}")
sys.stdout.flush()

for path in (transcript_file, terminal_file, keys_file):
    os.unlink(path)
os.rmdir(scratch)
PYTHON

if command -v valgrind >/dev/null; then
  # Instructions of the search alone: a run with the search less the same
  # run ended at the voltage prompt, over its trace lines.
  instructions() {
    # The -1 run ends with its run-time error's status.
    { printf "%b" "$1" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" 2>&1 >/dev/null ||
      true; } | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
  }
  lines_of() { printf "%b" "$1" | "$binary" | grep -c '^ f ' || true; }
  for speed in -1 -1E34; do
    full=$(instructions "$speed\n5\n")
    base=$(instructions "$speed\n")
    lines=$(lines_of "$speed\n5\n")
    echo "  instructions per trace line, speed $speed ($lines lines)" \
      "$(((full - base) / lines))   ($full in all)"
  done
else
  echo "  instructions per trace line: valgrind is not installed"
fi

if $proof; then
  start=$(date +%s)
  "$build/tests/kmitocet_format_proof"
  echo "proof: $(($(date +%s) - start)) s"
fi
