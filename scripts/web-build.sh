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

# The asset tree with its generated pictures and sounds.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPAIRLINK_TESTS=OFF >/dev/null
fi
cmake --build build -j "$jobs" --target pairlink >/dev/null

prefix=$(scripts/web-deps.sh)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
    -DPAIRLINK_WEB_PREFIX="$prefix" -DPAIRLINK_WEB_ASSETS="$PWD/build/assets" >/dev/null
fi
cmake --build build-web -j "$jobs" --target pairlink >&2
