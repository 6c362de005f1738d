#!/usr/bin/env bash
# Rasterises one SVG of assets/ui-src into the PNG the game loads, at the SVG's own pixel size.
# Usage: rasterise.sh <in.svg> <out.png>. On failure it prints one line naming the file and
# exits 1, so the build stops there.
set -uo pipefail
in="$1"
out="$2"
if [ ! -f "$in" ]; then
  echo "ui-art: cannot rasterise $in: no such file" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
if ! err=$(rsvg-convert --format=png --output="$out.tmp" "$in" 2>&1); then
  rm -f "$out.tmp"
  echo "ui-art: cannot rasterise $in: ${err//$'\n'/ }" >&2
  exit 1
fi
mv -f "$out.tmp" "$out"
