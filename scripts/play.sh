#!/usr/bin/env bash
# Opens the game window, or explains how to play headless when there is no display.
set -euo pipefail
bin="build/release/gorgostomp"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset)."
  echo "Play it headless instead, with the built-in bot:"
  echo "  $bin --headless --autoplay --seconds 60 --trace run.jsonl"
  exit 1
fi
exec "$bin" "$@"
