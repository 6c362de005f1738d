#!/usr/bin/env bash
# File and descriptor calls the game thread makes during play; builds nothing.
#
#   bench/io.sh [BINARY] [SECONDS]   (default: build/bench/gorgostomp, else build/release/gorgostomp;
#                                     60 game seconds of headless autoplay)
#
# Runs the game twice under `strace -f -qq -e trace=%file,%desc`, each from a fresh data dir
# with the same seed: once for one frame (start, first frame, shutdown) and once for SECONDS of
# headless autoplay. Only the main thread's calls count (tid == pid). A call is keyed by its
# name and what it works on (the path, or the file an fd was opened as); what the long run does
# beyond the one-frame run is what happened during play (the two data dirs are both named
# <data-dir> in the keys, so boot and shutdown work on them cancels out).
# Left out, and why: writes to fds 1 and 2 (the log: a line per event, on purpose); anonymous
# mmap (memory, no file); calls made by other threads (the asset reader, the prefs writer,
# plat::FileWriter and the HTTP worker exist to take them). A wait on another thread (a futex)
# is not a file call, so a load that waits for the asset reader counts 0 here; how long such a
# wait takes is what the frame-time benchmarks see. Shutdown work that grows with the length
# of play (more to flush, more to close) is counted, since it runs on the game thread.
# Prints `metric game_thread_io_calls N` on stdout and the calls by key on stderr. Target: 0.
set -euo pipefail
bin="${1:-}"
seconds="${2:-60}"
if [ -z "$bin" ]; then
  for candidate in build/bench/gorgostomp build/release/gorgostomp; do
    if [ -x "$candidate" ]; then bin="$candidate"; break; fi
  done
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
  echo "io.sh: no gorgostomp binary found; build one (make bench) or pass its path" >&2
  exit 2
fi
if ! command -v strace >/dev/null; then
  echo "io.sh: strace is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
python3 - "$bin" "$seconds" <<'PY'
import collections, os, re, shutil, subprocess, sys, tempfile

binary, seconds = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="gs-io-")
LINE = re.compile(r"^(\d+)\s+(\w+)\((.*)$")
RESUMED = re.compile(r"^(\d+)\s+<\.\.\. (\w+) resumed>(.*)$")
RESULT = re.compile(r"=\s+(-?\d+)")

def main_thread_calls(args, name):
    """Runs the binary under strace; returns a Counter of the main thread's calls by key."""
    out = os.path.join(work, name + ".strace")
    data = os.path.join(work, name)
    cmd = ["strace", "-f", "-qq", "-e", "trace=%file,%desc", "-o", out, binary] + args + [
        "--seed", "7", "--data-dir", data]
    proc = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        sys.exit(f"io.sh: {' '.join(cmd)} exited with {proc.returncode}\n"
                 + proc.stderr.decode(errors="replace")[-2000:])
    lines = open(out, errors="replace").read().splitlines()
    pid = lines[0].split()[0]
    fds = {}          # fd -> what it was opened as
    pending = {}      # syscall -> key, for calls strace split in two
    calls = collections.Counter()

    def finish(call, key, rest):
        m = RESULT.search(rest)
        if call in ("openat", "open", "creat") and m and int(m.group(1)) >= 0:
            fds[int(m.group(1))] = key.split(" ", 1)[1]
        calls[key] += 1

    for line in lines:
        m = LINE.match(line)
        resumed = RESUMED.match(line)
        if resumed and resumed.group(1) == pid:
            call = resumed.group(2)
            if call in pending:
                finish(call, pending.pop(call), resumed.group(3))
            continue
        if not m or m.group(1) != pid:
            continue
        call, rest = m.group(2), m.group(3)
        path = re.search(r'"([^"]*)"', rest)
        fd = re.match(r"\[?\{?(?:fd=)?(-?\d+)", rest)
        if call in ("write", "writev") and fd and int(fd.group(1)) in (1, 2):
            continue
        if call == "mmap" and ", -1, " in rest:
            continue  # anonymous memory, no file
        if path and path.group(1) == "" and fd:
            target = fds.get(int(fd.group(1)), "fd " + fd.group(1))  # fstatat(fd, "", AT_EMPTY_PATH)
        elif path and call not in ("write", "read", "pwrite64", "pread64"):
            target = path.group(1)
        elif fd:
            target = fds.get(int(fd.group(1)), "fd " + fd.group(1))
        else:
            target = "?"
        # The two runs use different data dirs: name both the same so that boot work cancels.
        key = call + " " + target.replace(data, "<data-dir>")
        if call == "close" and fd:
            fds.pop(int(fd.group(1)), None)  # the number may come back as a socket, a pipe...
        if "<unfinished ...>" in rest:
            pending[call] = key
        else:
            finish(call, key, rest)
    return calls

try:
    start = main_thread_calls(["--headless", "--frames", "1"], "start")
    play = main_thread_calls(["--headless", "--autoplay", "--seconds", seconds], "play")
finally:
    shutil.rmtree(work, ignore_errors=True)

extra = play - start   # Counter subtraction keeps what the long run did more often
total = sum(extra.values())
print(f"binary: {binary}, {seconds} s of headless autoplay", file=sys.stderr)
for key, n in extra.most_common(25):
    print(f"  {n:6d}  {key}", file=sys.stderr)
print(f"metric game_thread_io_calls {total}")
PY
