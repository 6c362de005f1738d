#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: it asks dpkg first and only calls apt-get for what is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core fonts-league-spartan
  librsvg2-bin libtinygltf-dev
  libgles-dev libegl-dev libstb-dev
  libbullet-dev libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev
  libimgui-dev
  libnotify-dev  # desktop notifications (platform/notify)
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libtweeny-dev
  xvfb xauth
  strace  # bench/io.sh counts the game thread's file calls
  libpq-dev postgresql libssl-dev  # the game-data server: its second store, its tests, libcrypto for the token compare
  libjs-chart.js chromium  # the dashboard's charts, and the browser that tests them
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
