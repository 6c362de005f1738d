#!/usr/bin/env bash
# Checks bench/run.sh's verdicts against a stand-in gs_bench and stand-in scripts whose results
# are known: a copy of run.sh and goals.txt runs in a temp dir next to a startup.sh and io.sh
# that print fixed metrics, with a gs_bench that writes fixed Google Benchmark JSON.
#
#   bench/run_test.sh          (exit 0 when every check holds; each failure prints one line)
set -uo pipefail
src="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/gs-run-test-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bench" "$work/build"
cp "$src/run.sh" "$src/goals.txt" "$work/bench/"
printf 'binary: %s\nmetric cold_start_ms 40\nmetric rss_headless_mb 70.5\n' '$1' \
  >"$work/startup.out"
printf '#!/usr/bin/env bash\ncat %q\n' "$work/startup.out" >"$work/bench/startup.sh"
printf '#!/usr/bin/env bash\necho metric game_thread_io_calls 3\n' >"$work/bench/io.sh"

# The stand-in gs_bench writes the dispatch results when filtered to them, else the rest.
cat >"$work/main.json" <<'JSON'
{"benchmarks": [
 {"name": "tween_update/subject", "run_name": "tween_update/subject", "run_type": "iteration",
  "iterations": 10, "real_time": 20.0, "cpu_time": 20.0, "time_unit": "us"},
 {"name": "tween_update/peer", "run_name": "tween_update/peer", "run_type": "iteration",
  "iterations": 10, "real_time": 100.0, "cpu_time": 100.0, "time_unit": "us"},
 {"name": "tween_create_kill/subject", "run_name": "tween_create_kill/subject",
  "run_type": "iteration", "iterations": 10, "real_time": 1.0, "cpu_time": 1.0,
  "time_unit": "ns", "allocs_per_op": 0.5},
 {"name": "tween_create_kill/peer", "run_name": "tween_create_kill/peer", "run_type": "iteration",
  "iterations": 10, "real_time": 10.0, "cpu_time": 10.0, "time_unit": "ns"},
 {"name": "runner_frame/subject/iterations:600/real_time",
  "run_name": "runner_frame/subject/iterations:600/real_time", "run_type": "iteration",
  "iterations": 600, "real_time": 150.0, "cpu_time": 150.0, "time_unit": "us",
  "allocs_per_op": 0},
 {"name": "render_window/subject/iterations:60/real_time",
  "run_name": "render_window/subject/iterations:60/real_time", "run_type": "iteration",
  "iterations": 60, "real_time": 3.0, "cpu_time": 1.0, "time_unit": "ms", "draw_calls": 70},
 {"name": "render_window/peer/real_time", "run_name": "render_window/peer/real_time",
  "run_type": "iteration", "iterations": 100, "real_time": 2000.0, "cpu_time": 1.0,
  "time_unit": "us", "draw_calls": 0},
 {"name": "defense_field/subject/iterations:120/real_time",
  "run_name": "defense_field/subject/iterations:120/real_time", "run_type": "iteration",
  "iterations": 0, "real_time": 0, "cpu_time": 0, "time_unit": "us",
  "error_occurred": true, "error_message": "no spawners"},
 {"name": "level_realtime/subject/iterations:1/real_time",
  "run_name": "level_realtime/subject/iterations:1/real_time", "run_type": "iteration",
  "iterations": 1, "real_time": 5.0, "cpu_time": 5.0, "time_unit": "ms", "realtime_x": 1200}
]}
JSON
# Subject 10 10 30 10 10 over peer 10: the mean ratio would be 1.4 (met), the worst is 3.
{
  echo '{"benchmarks": ['
  for i in 0 1 2 3 4; do
    t=10; [ "$i" = 2 ] && t=30
    echo " {\"name\": \"dispatch_10k/subject\", \"run_name\": \"dispatch_10k/subject\","
    echo "  \"run_type\": \"iteration\", \"repetitions\": 5, \"repetition_index\": $i,"
    echo "  \"iterations\": 10, \"real_time\": $t, \"cpu_time\": $t, \"time_unit\": \"us\"},"
    echo " {\"name\": \"dispatch_10k/peer\", \"run_name\": \"dispatch_10k/peer\","
    echo "  \"run_type\": \"iteration\", \"repetitions\": 5, \"repetition_index\": $i,"
    echo "  \"iterations\": 10, \"real_time\": 10, \"cpu_time\": 10, \"time_unit\": \"us\"},"
  done
  echo ' {"name": "dispatch_10k/subject_mean", "run_name": "dispatch_10k/subject",'
  echo '  "run_type": "aggregate", "aggregate_name": "mean", "iterations": 5,'
  echo '  "real_time": 14, "cpu_time": 14, "time_unit": "us"}'
  echo ']}'
} >"$work/dispatch.json"
cat >"$work/build/gs_bench" <<SH
#!/usr/bin/env bash
out=""; which="$work/main.json"
for a in "\$@"; do
  case "\$a" in
    --benchmark_out=*) out="\${a#--benchmark_out=}" ;;
    --benchmark_filter=^dispatch_10k/) which="$work/dispatch.json" ;;
  esac
done
[ -n "\${GS_FAKE_BENCH_SILENT:-}" ] || cp "\$which" "\$out"
SH
chmod +x "$work/build/gs_bench"

failures=0
out="$(cd "$work" && bash bench/run.sh build 2>"$work/err")"
rc=$?
expect() {  # GOAL_LABEL_REGEX VERDICT [MEASURED_REGEX]
  local line
  line="$(grep -E "^$1 " <<<"$out" | tail -n 1)"
  if [[ "$line" != *" $2" ]] || { [ -n "${3:-}" ] && ! grep -qE "$3" <<<"$line"; }; then
    echo "FAIL: goal '$1' should be '$2'${3:+ with '$3'}; got: ${line:-no line}"
    failures=$((failures + 1))
  fi
}
# label                                       verdict         measured
expect 'tween_update'                         met             '0\.200x'
expect 'tween_create_kill/subject allocs_per_op' missed       ' 0\.5 '
expect 'dispatch_10k worst ratio'             missed          '3\.000x'
expect 'runner_frame/subject mean_ns'         missed          '150000 ns'
expect 'runner_frame/subject allocs_per_op'   met
expect 'render_window'                        met             '1\.500x'
expect 'render_window/subject draw_calls'     missed          ' 70 '
expect 'defense_field'                        'not measured'  'skipped: no spawners'
expect 'level_realtime/subject realtime_x'    met             '1200'
expect 'path_closest_hint'                    'not measured'  'no benchmark path_closest_hint/subject'
expect 'cold_start_ms'                        met             ' 40 '
expect 'rss_headless_mb'                      missed          '70\.5'
expect 'rss_windowed_mb'                      'not measured'  'no metric rss_windowed_mb'
expect 'game_thread_io_calls'                 missed          ' 3 '
if ! grep -qx 'goals: 6 met, 6 missed, 7 not measured' <<<"$out"; then
  echo "FAIL: wrong tally: $(grep '^goals:' <<<"$out")"
  failures=$((failures + 1))
fi
if [ "$rc" -ne 0 ]; then
  echo "FAIL: run.sh exited $rc with every bench run; stderr: $(cat "$work/err")"
  failures=$((failures + 1))
fi
# A gs_bench that leaves no results fails the run and measures nothing.
out="$(cd "$work" && GS_FAKE_BENCH_SILENT=1 bash bench/run.sh build 2>/dev/null)"
rc=$?
if [ "$rc" -eq 0 ] || ! grep -q '^goals: 1 met, 2 missed, 16 not measured' <<<"$out"; then
  echo "FAIL: with no results run.sh should exit non-zero and measure only the metrics (rc=$rc)"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "run.sh verdicts: all checks hold"
exit $((failures > 0))
