#!/usr/bin/env bash
# Checks that rasterise.sh rejects a broken and a missing SVG with one line naming the file, and
# writes a valid one.
set -uo pipefail
rasterise="$1"
dir="$2"
rm -rf "$dir" && mkdir -p "$dir"
fail=0
printf '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"' >"$dir/broken.svg"
for bad in "$dir/broken.svg" "$dir/missing.svg"; do
  if out=$("$rasterise" "$bad" "$dir/out.png" 2>&1); then
    echo "FAIL: $bad was accepted"; fail=1
  elif [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [[ "$out" != *"$bad"* ]]; then
    echo "FAIL: expected one line naming $bad, got: $out"; fail=1
  fi
  if [ -e "$dir/out.png" ]; then echo "FAIL: $bad left an output"; fail=1; fi
done
printf '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6"><rect width="8" height="6" fill="#f00"/></svg>' >"$dir/good.svg"
if ! "$rasterise" "$dir/good.svg" "$dir/good.png"; then echo "FAIL: a valid SVG was rejected"; fail=1; fi
if [ "$(head -c 8 "$dir/good.png" | od -An -tx1 | tr -d ' ')" != "89504e470d0a1a0a" ]; then
  echo "FAIL: the output is not a PNG"; fail=1
fi
exit $fail
