#!/usr/bin/env bash
# Builds the browser version of the game into build-web/: installs the
# Debian packages it needs, builds the desktop game's asset tree (build/,
# whose generator draws the pictures and makes the sounds), the web
# libraries (scripts/web-deps.sh, cached outside the clone) and then the
# game with emscripten.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
PAIRLINK_PACKAGES+=("${PAIRLINK_WEB_PACKAGES[@]}")
pairlink_ensure_packages
jobs=$(pairlink_jobs)
[ "$jobs" -gt 6 ] && jobs=6

# The asset tree with its generated pictures and sounds: the desktop build's
# in build/, or that of the build PAIRLINK_ASSET_BUILD names (./test uses
# its own build-test/).
assets_build=${PAIRLINK_ASSET_BUILD:-build}
if [ ! -f "$assets_build/CMakeCache.txt" ]; then
  cmake -S . -B "$assets_build" -DCMAKE_BUILD_TYPE=Release -DPAIRLINK_TESTS=OFF >/dev/null
fi
cmake --build "$assets_build" -j "$jobs" --target pairlink >/dev/null

prefix=$(scripts/web-deps.sh)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
log=$(mktemp)
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DPAIRLINK_WEB_PREFIX="$prefix" -DPAIRLINK_WEB_ASSETS="$PWD/$assets_build/assets" >"$log" 2>&1 || {
  cat "$log" >&2
  rm -f "$log"
  exit 1
}
rm -f "$log"
cmake --build build-web -j "$jobs" --target pairlink >build-web/build.log 2>&1 || {
  tail -40 build-web/build.log >&2
  exit 1
}
