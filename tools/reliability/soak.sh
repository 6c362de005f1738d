#!/usr/bin/env bash
# Soak: one long headless run of the bot (skill 1, it wins) under ASan and UBSan until it has
# finished LEVELS levels, then a clean stop (SIGTERM) so the leak check runs at exit.
#
#   tools/reliability/soak.sh [BINARY] [LEVELS]    (defaults: build/asan/gorgostomp, 1000)
#
# Levels are the "level_end" lines of the trace. Memory is the game's resident set (VmRSS from
# /proc) when the first level has ended, half-way and when the last one has, plus the peak
# (VmHWM): the half-way figure tells warm-up from steady growth. ASan's quarantine of freed
# memory is cut to 16 MB (set ASAN_OPTIONS to change it): the default 256 MB fills over the
# first minutes and would read as growth.
# Fails (exit 1) when the game exits non-zero, a sanitizer reports anything, or the run stops
# before LEVELS levels. Work files stay in $GS_SOAK_DIR (default /tmp/gs-soak): trace.jsonl,
# game.log, data/.
set -euo pipefail

cd "$(dirname "$0")/../.."
binary=${1:-build/asan/gorgostomp}
levels=${2:-1000}
work=${GS_SOAK_DIR:-/tmp/gs-soak}

if [[ ! -x $binary ]]; then
  echo "soak: no game binary at $binary (make soak builds build/asan/gorgostomp)" >&2
  exit 2
fi
if ! [[ $levels =~ ^[1-9][0-9]*$ ]]; then
  echo "soak: LEVELS must be a positive whole number, not '$levels'" >&2
  exit 2
fi

rm -rf "$work"
mkdir -p "$work"
trace=$work/trace.jsonl
log=$work/game.log

# A level takes about a minute of game time; give the run room for twice that.
seconds=$((levels * 120))
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$binary" --headless --autoplay --seconds "$seconds" --trace "$trace" --data-dir "$work/data" \
  --set autoplay.skill=1 >"$log" 2>&1 &
pid=$!

ended() { grep -c '"name":"level_end"' "$trace" 2>/dev/null || true; }
rss_kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }

start_rss=""
mid_rss=""
end_rss=""
peak_rss=""
started=$(date +%s)
while kill -0 "$pid" 2>/dev/null; do
  n=$(ended)
  if [[ -z $start_rss && ${n:-0} -ge 1 ]]; then
    start_rss=$(rss_kb VmRSS)
  fi
  if [[ -z $mid_rss && ${n:-0} -ge $(((levels + 1) / 2)) ]]; then
    mid_rss=$(rss_kb VmRSS)
  fi
  if [[ ${n:-0} -ge $levels ]]; then
    end_rss=$(rss_kb VmRSS)
    peak_rss=$(rss_kb VmHWM)
    kill -TERM "$pid"
    break
  fi
  sleep 1
done
status=0
wait "$pid" || status=$?
n=$(ended)
elapsed=$(($(date +%s) - started))

mb() { if [[ -n $1 ]]; then awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; else echo "?"; fi; }
echo "soak: $n levels ended in ${elapsed}s (game exit $status)"
echo "soak: RSS after the first level $(mb "$start_rss"), half-way $(mb "$mid_rss")," \
  "after level $levels $(mb "$end_rss"), peak $(mb "$peak_rss")"

failed=0
if [[ $status -ne 0 ]]; then
  echo "soak: the game exited with $status (see $log)"
  failed=1
fi
if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)' "$log"; then
  echo "soak: a sanitizer reported (see $log):"
  grep -E -m 5 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY:' "$log" | sed 's/^/  /'
  failed=1
fi
if [[ ${n:-0} -lt $levels ]]; then
  echo "soak: only $n of $levels levels ended (see $log and $trace)"
  failed=1
fi
exit $failed
