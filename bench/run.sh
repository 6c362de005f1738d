#!/usr/bin/env bash
# Runs every benchmark, then checks each goal of bench/goals.txt against what was measured.
#
#   bench/run.sh [BUILD_DIR]      (default: build/bench; needs BUILD_DIR/gs_bench and, for the
#                                  start-up and I/O scripts, BUILD_DIR/gorgostomp)
#
# 1. gs_bench once for everything but dispatch_10k, then dispatch_10k alone with 5 repetitions
#    (its goal is the worst ratio of the five). A benchmark "<group>/subject" is divided by
#    "<group>/peer" of the same run.
# 2. bench/startup.sh and bench/io.sh, each when present, with the game binary; every line
#    `metric <name> <value>` they print on stdout is collected.
# 3. The table of all benchmarks (ns/op, ratio, counters), then one line per goal: name,
#    measured value, goal, and "met", "missed" or "not measured" (its benchmark, counter or
#    metric is absent or was skipped), and the count of each.
#
# Exit status: 0 when everything ran (whatever the verdicts), 1 when gs_bench or a script failed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build/bench}"
status=0
if [ ! -x "$build/gs_bench" ]; then
  echo "run.sh: no $build/gs_bench; build it first (make bench)" >&2
  exit 1
fi

main_json="$build/bench.json"
dispatch_json="$build/bench_dispatch.json"
metrics="$build/metrics.txt"
rm -f "$main_json" "$dispatch_json"
: >"$metrics"

run_gs_bench() {  # OUT_JSON ARGS...
  local out="$1"
  shift
  if ! "$build/gs_bench" --benchmark_format=json --benchmark_out="$out" \
      --benchmark_out_format=json --benchmark_min_time=0.2 "$@" >/dev/null; then
    echo "run.sh: gs_bench $* failed" >&2
    status=1
  fi
}
run_gs_bench "$main_json" --benchmark_filter=-^dispatch_10k/
run_gs_bench "$dispatch_json" '--benchmark_filter=^dispatch_10k/' --benchmark_repetitions=5

for script in startup.sh io.sh; do
  [ -f "$here/$script" ] || continue
  echo "== bench/$script"
  # The script's output is shown; its metric lines are also collected.
  if ! bash "$here/$script" "$build/gorgostomp" >"$build/$script.out"; then
    echo "run.sh: bench/$script failed" >&2
    status=1
  fi
  cat "$build/$script.out"
  grep '^metric ' "$build/$script.out" >>"$metrics" || true
done

python3 - "$here/goals.txt" "$metrics" "$main_json" "$dispatch_json" <<'PY' || status=1
import json, operator, os, re, sys

goals_path, metrics_path, *json_paths = sys.argv[1:]

# Keys of a Google Benchmark JSON run that are not user counters.
STANDARD = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
            "repetitions", "repetition_index", "threads", "iterations", "real_time", "cpu_time",
            "time_unit", "label", "error_occurred", "error_message", "aggregate_name",
            "aggregate_unit", "bytes_per_second", "items_per_second"}
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# Suffixes Google Benchmark appends to a registered name (Iterations(), UseRealTime(), ...).
SUFFIX = re.compile(r"/(iterations|repeats|min_time|min_warmup_time|threads|real_time|"
                    r"manual_time|process_time)(:[^/]*)?")

def base_name(run):
    return SUFFIX.sub("", run.get("run_name", run["name"]))

# name -> list of iteration runs (one per repetition), in repetition order.
runs = {}
failed = False  # a results file is missing or unreadable: gs_bench did not finish
for path in json_paths:
    try:
        data = json.load(open(path))
    except (OSError, ValueError) as e:
        print(f"run.sh: no benchmark results in {path} ({e})", file=sys.stderr)
        failed = True
        continue
    for run in data.get("benchmarks", []):
        if run.get("run_type", "iteration") != "iteration":
            continue
        runs.setdefault(base_name(run), []).append(run)
for reps in runs.values():
    reps.sort(key=lambda r: r.get("repetition_index", 0))

def ns(run):
    return run["real_time"] * TO_NS[run["time_unit"]]

def usable(name):
    """The runs of `name`, or (None, why not)."""
    reps = runs.get(name)
    if not reps:
        return None, "no benchmark " + name
    bad = [r for r in reps if r.get("error_occurred")]
    if bad:
        return None, f"{name} skipped: {bad[0].get('error_message', '')}"
    return reps, ""

def ratios(group):
    subject, why = usable(group + "/subject")
    if subject is None:
        return None, why
    peer, why = usable(group + "/peer")
    if peer is None:
        return None, why
    return [ns(s) / ns(p) for s, p in zip(subject, peer) if ns(p) > 0], ""

def counters(run):
    return {k: v for k, v in run.items() if k not in STANDARD and isinstance(v, (int, float))}

# The table of every benchmark.
print(f"\n{'benchmark':34} {'ns/op':>14} {'ratio':>8}  counters")
for name in sorted(runs):
    reps = runs[name]
    run = max(reps, key=ns)  # the slowest repetition when there are several
    if run.get("error_occurred"):
        print(f"{name:34} {'skipped: ' + run.get('error_message', '')}")
        continue
    ratio = ""
    if name.endswith("/subject"):
        r, _ = ratios(name[: -len("/subject")])
        if r:
            ratio = f"{max(r):.3f}x"
    extra = " ".join(f"{k}={v:g}" for k, v in sorted(counters(run).items()))
    if len(reps) > 1:
        extra = (extra + f" (slowest of {len(reps)} repetitions)").strip()
    print(f"{name:34} {ns(run):14.1f} {ratio:>8}  {extra}")

# Metrics from the scripts; the last value printed for a name counts.
metrics = {}
for line in open(metrics_path):
    parts = line.split()
    if len(parts) == 3 and parts[0] == "metric":
        try:
            metrics[parts[1]] = float(parts[2])
        except ValueError:
            print(f"run.sh: bad metric line: {line.strip()}", file=sys.stderr)

def measure(kind, name):
    """(value, shown label, why not measured)."""
    if kind == "ratio" or kind == "worst_ratio":
        r, why = ratios(name)
        if r is None:
            return None, "", why
        if not r:
            return None, "", name + ": peer time is zero"
        if kind == "ratio":
            return r[0], f"{r[0]:.3f}x", ""
        return max(r), f"{max(r):.3f}x (of {', '.join(f'{x:.3f}' for x in r)})", ""
    if kind == "mean_ns":
        reps, why = usable(name)
        if reps is None:
            return None, "", why
        v = max(ns(r) for r in reps)
        return v, f"{v:.0f} ns", ""
    if kind.startswith("counter:"):
        counter = kind.split(":", 1)[1]
        reps, why = usable(name)
        if reps is None:
            return None, "", why
        values = [r[counter] for r in reps if counter in r]
        if not values:
            return None, "", f"{name} has no counter {counter}"
        v = max(values)
        return v, f"{v:g}", ""
    if kind == "metric":
        if name not in metrics:
            return None, "", "no metric " + name
        return metrics[name], f"{metrics[name]:g}", ""
    return None, "", "unknown goal kind " + kind

OPS = {"<=": operator.le, ">=": operator.ge, "==": operator.eq}
rows, tally = [], {"met": 0, "missed": 0, "not measured": 0}
for lineno, line in enumerate(open(goals_path), 1):
    line = line.split("#", 1)[0].strip()
    if not line:
        continue
    parts = line.split()
    if len(parts) != 4 or parts[2] not in OPS:
        print(f"run.sh: goals.txt:{lineno}: expected KIND NAME OP TARGET: {line}", file=sys.stderr)
        continue
    kind, name, op, target = parts
    value, shown, why = measure(kind, name)
    label = name if kind in ("ratio", "metric") else f"{name} {kind.split(':')[-1]}"
    if kind == "worst_ratio":
        label = f"{name} worst ratio"
    if value is None:
        verdict, shown = "not measured", why
    else:
        verdict = "met" if OPS[op](value, float(target)) else "missed"
    tally[verdict] += 1
    rows.append((label, shown, f"{op} {target}", verdict))

print(f"\n{'goal':40} {'measured':46} {'target':10} verdict")
for label, shown, target, verdict in rows:
    print(f"{label:40} {shown:46} {target:10} {verdict}")
print(f"\ngoals: {tally['met']} met, {tally['missed']} missed, "
      f"{tally['not measured']} not measured")
sys.exit(1 if failed else 0)
PY
exit "$status"
