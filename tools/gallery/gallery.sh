#!/usr/bin/env bash
# Writes a screenshot of every screen of the game, and pages of every model, into one folder,
# headless under SDL's offscreen driver, plus a contact sheet of them all.
#
#   tools/gallery/gallery.sh [OUT]      (default: build/gallery)
#
# It builds the release binary, plays each level headless once to find its moments (the trace's
# "game" lines), then takes each shot in a windowed run stepped by the same fixed frame time
# (--dt), so the shot shows that moment. Shots run in parallel.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/gallery}"
jobs="${JOBS:-$(( ($(nproc) + 1) / 2 ))}"
bin="$root/build/release/gorgostomp"
sheet="$root/build/release/tools/gallery_sheet"

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target gorgostomp gallery_sheet >/dev/null
rm -rf "$out" && mkdir -p "$out/.work"
work="$out/.work"
# Software GL (llvmpipe) would start a thread per core in every shot; two each keep the parallel
# shots from crowding each other out.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

# When the first "game" line called $2 in trace $1 came, in seconds of frames (frame x dt, the
# clock --at counts; the trace's "t" is scaled game time, which slow motion holds back), or "x"
# if none, so that a missing moment keeps its place in a `read`.
frame_time() { sed -E 's/^\{"t":[0-9.]+,"frame":([0-9]+),.*/\1/' | awk '{ printf "%.3f", $1 / 60 }'; }
moment() {
  local v
  v=$(grep -m1 "\"kind\":\"game\",\"name\":\"$2\"" "$1" | frame_time || true)
  echo "${v:-x}"
}
# A fresh data dir $1 starting at level $2 (101..120; T101..T115 for a transform level) with
# extra prefs "key value" pairs after.
fresh() {
  local dir="$1" level="$2"
  shift 2
  rm -rf "$dir" && mkdir -p "$dir"
  if [ "${level#T}" != "$level" ]; then
    "$bin" prefs set current_scene_number $((${level#T} - 101)) --data-dir "$dir" >/dev/null
  else
    "$bin" prefs set current_scene $((level - 101)) --data-dir "$dir" >/dev/null
  fi
  while [ $# -ge 2 ]; do "$bin" prefs set "$1" "$2" --data-dir "$dir" >/dev/null; shift 2; done
}
# Plays level $1 headless at skill $2 and prints the moments "start finish defeated paid fail".
probe() {
  local level="$1" skill="$2" dir="$work/probe-$1-$2"
  fresh "$dir" "$level"
  "$bin" --headless --autoplay --seconds 150 --seed 1 --set "autoplay.skill=$skill" \
    --data-dir "$dir" --trace "$dir/trace.jsonl" >/dev/null 2>&1 || true
  local t="$dir/trace.jsonl"
  # The level-complete screen pays the run's coins as it opens: the first balance line.
  local paid
  paid=$(grep -m1 '"kind":"pref","key":"LifeTimeScore"' "$t" | frame_time || true)
  echo "$(moment "$t" level_start) $(moment "$t" finish) $(moment "$t" boss_defeated)" \
       "${paid:-x} $(moment "$t" level_fail)"
}
# Plays transform level $1 headless at skill $2 and prints the moments
# "start form finish walls defeated paid fail".
probe_dt() {
  local level="$1" skill="$2" dir="$work/probe-T$1-$2"
  fresh "$dir" "T$level"
  "$bin" --headless --autoplay --seconds 90 --seed 1 --set "autoplay.skill=$skill" \
    --scene DinoTransform --data-dir "$dir" --trace "$dir/trace.jsonl" >/dev/null 2>&1 || true
  local t="$dir/trace.jsonl" paid
  paid=$(grep -m1 '"kind":"pref","key":"LifeTimeScore"' "$t" | frame_time || true)
  echo "$(moment "$t" level_start) $(moment "$t" form) $(moment "$t" finish)" \
       "$(moment "$t" walls_broken) $(moment "$t" boss_defeated) ${paid:-x} $(moment "$t" level_fail)"
}
add() { echo "$1|$2|$3|$4|$5" >>"$work/shots"; }  # name level skill at extra-args
at() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "") exit 1; printf "%.2f", a + b }'; }
: >"$work/shots"

add 01-loader 101 1 1.0 ""
for level in 101 105 107 110; do
  read -r start finish defeated paid fail < <(probe "$level" 1)
  [ "$start" != x ] || { echo "gallery: level $level did not start" >&2; continue; }
  add "10-runner-$level-start" "$level" 1 "$(at "$start" 2.5)" ""
  if [ "$finish" != x ]; then
    add "11-runner-$level-mid" "$level" 1 "$(awk -v s="$start" -v f="$finish" 'BEGIN{printf "%.2f",(s+f)/2}')" ""
    add "12-runner-$level-finish" "$level" 1 "$(at "$finish" 0.8)" ""
    add "13-runner-$level-fight" "$level" 1 "$(at "$finish" 3.5)" ""
  fi
  [ "$defeated" != x ] && add "14-runner-$level-defeat" "$level" 1 "$(at "$defeated" 0.6)" ""
  # The bot claims within a second, so the shot is just after the screen opens.
  [ "$paid" != x ] && add "20-complete-$level" "$level" 1 "$(at "$paid" 0.2)" ""
done
read -r start finish defeated paid fail < <(probe 107 0)
[ "$fail" != x ] && add "30-fail-107" 107 0 "$(at "$fail" 0.6)" ""
for scene in Boss DTBoss; do
  # The intro card, the tap fight, and the victory panel (the bot wins at skill 1).
  add "40-scene-$scene-intro" 101 1 1.6 "--scene $scene"
  add "41-scene-$scene-fight" 101 1 9.3 "--scene $scene"
  add "42-scene-$scene-won" 101 1 11.5 "--scene $scene"
done
add "43-scene-Boss-lost" 101 0 25.6 "--scene Boss"
dt="--scene DinoTransform"
add "45-transform-start" T101 1 0.25 "$dt"
for level in 101 103 110; do
  read -r start form finish walls defeated paid fail < <(probe_dt "$level" 1)
  [ "$start" != x ] || { echo "gallery: transform level $level did not start" >&2; continue; }
  add "46-transform-$level-run" "T$level" 1 "$(at "$start" 2.0)" "$dt"
  [ "$form" != x ] && add "47-transform-$level-form" "T$level" 1 "$(at "$form" 0.4)" "$dt"
  [ "$finish" != x ] && add "48-transform-$level-taps" "T$level" 1 "$(at "$finish" 1.5)" "$dt"
  [ "$walls" != x ] && add "49-transform-$level-ram" "T$level" 1 "$(at "$walls" 1.5)" "$dt"
  [ "$defeated" != x ] && add "4a-transform-$level-shot" "T$level" 1 "$(at "$defeated" 2.5)" "$dt"
  [ "$paid" != x ] && add "4b-transform-$level-complete" "T$level" 1 "$(at "$paid" 0.2)" "$dt"
done
read -r start form finish walls defeated paid fail < <(probe_dt 101 0)
[ "$fail" != x ] && add "4c-transform-fail" T101 0 "$(at "$fail" 0.6)" "$dt"
if "$bin" --headless --scene Gallery --frames 1 --data-dir "$work/g" >/dev/null 2>&1; then
  pages=$("$bin" --headless --scene Gallery --frames 2 --data-dir "$work/g" 2>&1 |
          sed -nE 's/.*gallery: ([0-9]+) pages.*/\1/p' | head -1)
  for ((p = 0; p < ${pages:-0}; ++p)); do
    add "$(printf '50-models-%02d' "$p")" 101 1 "$(at "$p" 0.8)" "--scene Gallery"
  done
fi

shoot() {
  IFS='|' read -r name level skill when extra <<<"$1"
  local dir="$work/shot-$name"
  fresh "$dir" "$level"
  # shellcheck disable=SC2086
  "$bin" --autoplay --seed 1 --dt 0.016666666666666666 --set "autoplay.skill=$skill" $extra \
    --data-dir "$dir" \
    --seconds "$(at "$when" 0.5)" --screenshot "$out/$name.png" --at "$when" >"$dir/log" 2>&1 ||
    echo "gallery: $name failed (see $dir/log)" >&2
}
export -f shoot fresh at
export bin work out
tr '\n' '\0' <"$work/shots" | xargs -0 -P "$jobs" -I{} bash -c 'shoot "$@"' _ {}

shopt -s nullglob
shots=("$out"/*.png)
"$sheet" "$out/contact-sheet.png" 6 240 "${shots[@]}"
{
  echo "# Gallery"
  echo
  for s in "${shots[@]}"; do echo "- $(basename "$s")"; done
} >"$out/index.md"
echo "gallery: ${#shots[@]} shots in $out (contact sheet: $out/contact-sheet.png)"
