#!/usr/bin/env bash
# Start-up time and memory of the headless game; builds nothing.
#
#   bench/startup.sh [BINARY]     (default: build/bench/gorgostomp, else build/release/gorgostomp)
#
# - cold start: wall time of `--headless --frames 1` (process start, settings, data dir, prefs,
#   first scene, one frame, clean shutdown) with a fresh data dir each time; median of 9 runs.
#   Target: 50 ms or less.
# - cold start floor: the same median for a peer timed in the same run, interleaved with the
#   game's runs: start_floor (bench/floor, next to the binary: links SDL2 and the C++ runtime,
#   SDL_Init(0), exits), else the binary's own `--help` (loads every library, runs no game).
#   The game/floor ratio is what survives a loaded machine; the floor is what no start-up
#   work in the game can go below.
# - peak RSS: maximum resident set size of one `--headless --seconds 30` run (target: 64 MB or
#   less), and of one windowed `--autoplay --seed 7 --seconds 30` run (target: 150 MB or less)
#   under SDL_VIDEODRIVER=offscreen and SDL_AUDIODRIVER=dummy, as the binary tests run the window
#   (GL through Mesa; llvmpipe where there is no GPU). No offscreen GL: the windowed line says so.
# Prints `metric cold_start_ms N`, `metric cold_start_floor_ms N`, `metric rss_headless_mb N`,
# `metric rss_windowed_mb N`.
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
floor="$(dirname "$bin")/start_floor"
[ -x "$floor" ] || floor=""
python3 - "$bin" "$floor" <<'PY'
import os, shutil, statistics, subprocess, sys, tempfile, time

binary = sys.argv[1]
floor = sys.argv[2]
work = tempfile.mkdtemp(prefix="gs-startup-")

def run(args, env=None, exe=None):
    """Runs the binary (or `exe`); returns (wall seconds, peak RSS in KiB)."""
    exe = exe or binary
    start = time.perf_counter()
    proc = subprocess.Popen([exe] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            env=env)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit(f"startup.sh: {' '.join([exe] + args)} exited with {proc.returncode}\n{err}")
    return wall, usage.ru_maxrss

try:
    walls = []
    floor_walls = []
    for i in range(9):
        data = os.path.join(work, f"cold{i}")
        walls.append(run(["--headless", "--frames", "1", "--data-dir", data])[0])
        if floor:
            floor_walls.append(run([], exe=floor)[0])
        else:
            floor_walls.append(run(["--help"])[0])
    cold_ms = statistics.median(walls) * 1000.0
    floor_ms = statistics.median(floor_walls) * 1000.0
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
peer = "start_floor" if floor else "--help of the same binary"
print(f"{'cold start floor (median)':34} {floor_ms:8.1f} ms  ({peer}; game/floor "
      f"{cold_ms / floor_ms:.2f}x)")
line("peak RSS, --headless --seconds 30", rss_mb, "MB", 64)
if win_mb is not None:
    line("peak RSS, windowed (offscreen) 30 s", win_mb, "MB", 150)
print(f"metric cold_start_ms {cold_ms:.1f}")
print(f"metric cold_start_floor_ms {floor_ms:.1f}")
print(f"metric rss_headless_mb {rss_mb:.1f}")
if win_mb is not None:
    print(f"metric rss_windowed_mb {win_mb:.1f}")
PY
