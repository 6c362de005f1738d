#!/usr/bin/env bash
# Start-up time and memory of the headless game; builds nothing.
#
#   bench/startup.sh [BINARY]     (default: build/bench/gorgostomp, else build/release/gorgostomp)
#
# - cold start: wall time of `--headless --frames 1` (process start, settings, data dir, prefs,
#   first scene, one frame, clean shutdown) with a fresh data dir each time; median of 9 runs.
#   Target: 50 ms or less.
# - peak RSS: maximum resident set size of one `--headless --seconds 30` run (target: 64 MB or
#   less), and of one windowed `--autoplay --seed 7 --seconds 30` run (target: 150 MB or less)
#   under SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy, as the binary tests run the window
#   (GL through Mesa; llvmpipe where there is no GPU). No offscreen GL: the windowed line says so.
# Prints `metric cold_start_ms N`, `metric rss_headless_mb N`, `metric rss_windowed_mb N`.
set -euo pipefail
bin="${1:-}"
if [ -z "$bin" ]; then
  for candidate in build/bench/gorgostomp build/release/gorgostomp; do
    if [ -x "$candidate" ]; then bin="$candidate"; break; fi
  done
fi
if [ -z "$bin" ] || [ ! -x "$bin" ]; then
  echo "startup.sh: no gorgostomp binary found; build one (make bench) or pass its path" >&2
  exit 2
fi
python3 - "$bin" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

binary = sys.argv[1]
work = tempfile.mkdtemp(prefix="gs-startup-")

def run(args, env=None):
    """Runs the binary; returns (wall seconds, peak RSS in KiB)."""
    start = time.perf_counter()
    proc = subprocess.Popen([binary] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f"startup.sh: {' '.join([binary] + args)} exited with {proc.returncode}\n{err}")
    return wall, usage.ru_maxrss

try:
    walls = []
    for i in range(9):
        data = os.path.join(work, f"cold{i}")
        walls.append(run(["--headless", "--frames", "1", "--data-dir", data])[0])
    cold_ms = statistics.median(walls) * 1000.0
    _, rss_kib = run(["--headless", "--seconds", "30", "--data-dir", os.path.join(work, "soak")])
    rss_mb = rss_kib / 1024.0
    windowed = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    try:
        _, win_kib = run(["--autoplay", "--seed", "7", "--seconds", "30", "--data-dir",
                          os.path.join(work, "window")], env=windowed)
        win_mb = win_kib / 1024.0
    except SystemExit as e:
        print(f"startup.sh: no windowed figure: {str(e).splitlines()[0]}", file=sys.stderr)
        win_mb = None
finally:
    shutil.rmtree(work, ignore_errors=True)

def line(name, value, unit, target):
    verdict = "ok" if value <= target else "OVER"
    print(f"{name:34} {value:8.1f} {unit:3} (target <= {target:g} {unit}) {verdict}")

print(f"binary: {binary}")
line("cold start to first frame (median)", cold_ms, "ms", 50)
line("peak RSS, --headless --seconds 30", rss_mb, "MB", 64)
if win_mb is not None:
    line("peak RSS, windowed (offscreen) 30 s", win_mb, "MB", 150)
print(f"metric cold_start_ms {cold_ms:.1f}")
print(f"metric rss_headless_mb {rss_mb:.1f}")
if win_mb is not None:
    print(f"metric rss_windowed_mb {win_mb:.1f}")
PY
