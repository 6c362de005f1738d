#!/usr/bin/env bash
# Checks modelgen's handling of bad input: a broken recipe stops it with one line naming the
# recipe; --check names a missing, truncated or out-of-date model; the same recipe always gives
# the same bytes.
set -uo pipefail
modelgen="$1"
dir="$2"
rm -rf "$dir" && mkdir -p "$dir"
fail=0

good='{"output": "m/Ball.glb", "grid": 12, "shapes": [
  {"type": "ellipsoid", "centre": [0, 0.5, 0], "size": 0.5, "colour": "#FF8C32"},
  {"type": "capsule", "a": [0, 0.5, 0], "b": [0, 1.2, 0.3], "radius": 0.2, "colour": "#FFFFFF", "blend": 0.1},
  {"type": "ellipsoid", "centre": [0.2, 0.9, 0.4], "size": 0.1, "colour": "#1E1E2A"}]}'

# One broken recipe per case: its name, then its text.
cases=(
  "malformed JSON" '{"output": "m/X.glb", "shapes": ['
  "unknown shape type" '{"output": "m/X.glb", "shapes": [{"type": "blob"}]}'
  "unknown colour name" '{"output": "m/X.glb", "shapes": [{"type": "ellipsoid", "colour": "mauve"}]}'
  "bad colour" '{"output": "m/X.glb", "shapes": [{"type": "ellipsoid", "colour": "#12"}]}'
  "missing base" '{"include": "nowhere.json", "output": "m/X.glb", "shapes": []}'
  "per-version value that is not a list" '{"output": "m/X.glb", "versions": 2, "shapes": [{"type": "ellipsoid", "size@v": 0.3}]}'
  "no shapes" '{"output": "m/X.glb", "shapes": []}'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  name="${cases[i]}"
  rm -rf "$dir/recipes" "$dir/out" && mkdir -p "$dir/recipes"
  printf '%s' "${cases[i + 1]}" >"$dir/recipes/bad.json"
  if out=$("$modelgen" "$dir/recipes" "$dir/out" 2>&1); then
    echo "FAIL ($name): the recipe was accepted"; fail=1
  elif [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [[ "$out" != *"bad.json"* ]]; then
    echo "FAIL ($name): expected one line naming bad.json, got: $out"; fail=1
  fi
  if [ -e "$dir/out/m/X.glb" ]; then echo "FAIL ($name): a model was written"; fail=1; fi
done

# A good recipe: written twice, the same bytes; its output passes the check.
rm -rf "$dir/recipes" "$dir/out" "$dir/again" && mkdir -p "$dir/recipes"
printf '%s' "$good" >"$dir/recipes/ball.json"
"$modelgen" "$dir/recipes" "$dir/out" >/dev/null || { echo "FAIL: a good recipe was rejected"; fail=1; }
"$modelgen" "$dir/recipes" "$dir/again" >/dev/null
cmp -s "$dir/out/m/Ball.glb" "$dir/again/m/Ball.glb" || { echo "FAIL: two runs wrote different bytes"; fail=1; }
if [ "$(head -c 4 "$dir/out/m/Ball.glb")" != "glTF" ]; then echo "FAIL: the output is not binary glTF"; fail=1; fi
"$modelgen" --check "$dir/recipes" "$dir/out" || { echo "FAIL: the check rejects a fresh model"; fail=1; }

# The check names a model that is out of date, truncated or missing.
expect_check_fails() {  # <case> <file the line must name>
  if out=$("$modelgen" --check "$dir/recipes" "$dir/out" 2>&1); then
    echo "FAIL ($1): the check passed"; fail=1
  elif [[ "$out" != *"$2"* ]]; then
    echo "FAIL ($1): expected a line naming $2, got: $out"; fail=1
  fi
}
cp "$dir/out/m/Ball.glb" "$dir/ball.glb"
printf '%s' "${good/FF8C32/2E86DE}" >"$dir/recipes/ball.json"
expect_check_fails "recipe changed" "Ball.glb"
printf '%s' "$good" >"$dir/recipes/ball.json"
head -c 100 "$dir/ball.glb" >"$dir/out/m/Ball.glb"
expect_check_fails "truncated model" "Ball.glb"
rm "$dir/out/m/Ball.glb"
expect_check_fails "missing model" "Ball.glb"
exit $fail
