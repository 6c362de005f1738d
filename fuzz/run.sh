#!/usr/bin/env bash
# Runs fuzz targets for a while each, in parallel, on a work copy of their seed corpora.
#
#   fuzz/run.sh BUILD_DIR SECONDS [NAME...]      (no NAME: every target in BUILD_DIR/fuzz)
#
# The work corpus of NAME is $GS_FUZZ_WORK/NAME/corpus (GS_FUZZ_WORK: /tmp/gs-fuzz-work): the seeds of
# fuzz/corpus/NAME/ are copied in, except the known crashes (crash-*), which would stop the
# target before it fuzzes anything. New inputs stay there between runs; crashes go to
# $GS_FUZZ_WORK/NAME/artifacts/. Each target's output is in $GS_FUZZ_WORK/NAME.log.
# $GS_FUZZ_ARGS goes to every target, e.g. GS_FUZZ_ARGS="-fork=2 -ignore_crashes=1" to keep going
# after a crash, or "-max_len=65536" to let inputs grow.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=${GS_FUZZ_WORK:-/tmp/gs-fuzz-work}

names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for exe in "$build"/fuzz/*_fuzz; do
    name=$(basename "$exe")
    names+=("${name%_fuzz}")
  done
fi

pids=()
for name in "${names[@]}"; do
  exe="$build/fuzz/${name}_fuzz"
  if [[ ! -x $exe ]]; then
    echo "no target $exe (build it with: cmake --build $build --target ${name}_fuzz)" >&2
    exit 1
  fi
  # Scratch folders go under the work folder: a crash skips their clean-up.
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts" "$work/$name/tmp"
  find "$here/corpus/$name" -maxdepth 1 -type f ! -name 'crash-*' -exec cp -f {} "$work/$name/corpus/" \;
  # shellcheck disable=SC2086
  TMPDIR="$work/$name/tmp" "$exe" -max_total_time="$seconds" -print_final_stats=1 -print_funcs=0 ${GS_FUZZ_ARGS:-} \
    -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" >"$work/$name.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    result=ok
  else
    result="FOUND SOMETHING (see $work/$name.log and $work/$name/artifacts/)"
    status=1
  fi
  # The final stats, or (with -fork) the last progress line.
  runs=$(grep -o 'number_of_executed_units: [0-9]*' "$work/$name.log" | grep -o '[0-9]*$' ||
         grep -o '^#[0-9]*' "$work/$name.log" | tail -1 | tr -d '#' || true)
  printf '%-22s %10s runs  %s\n' "$name" "${runs:-?}" "$result"
  rm -rf "$work/$name/tmp"
done
exit $status
