#!/usr/bin/env bash
# Runs every benchmark and prints each subject as a ratio of its peer measured in the same run.
# Naming rule: a benchmark called "<group>/subject" is divided by "<group>/peer".
set -euo pipefail
build="${1:-build/bench}"
out="$build/bench.json"
"$build/gs_bench" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json \
  --benchmark_min_time=0.2 >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
by = {b["name"]: b for b in runs if b.get("run_type", "iteration") == "iteration"}
print(f"{'benchmark':58} {'ns/op':>10} {'ratio':>8}")
for name, b in sorted(by.items()):
    ns = b["real_time"] if b["time_unit"] == "ns" else b["real_time"] * {"us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    ratio = ""
    if "/subject" in name:
        peer = by.get(name.replace("/subject", "/peer"))
        if peer:
            ratio = f"{b['real_time'] / peer['real_time']:.3f}x"
    extra = "".join(f" {k}={v:g}" for k, v in b.items() if k in ("allocs_per_op", "syscalls", "draw_calls", "instances", "dinos_start", "dinos_end"))
    print(f"{name:58} {ns:10.1f} {ratio:>8}{extra}")
PY
