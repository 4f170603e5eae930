#!/usr/bin/env bash
# The host's cross-thread part under ThreadSanitizer: the library's objects
# built with clang -fsanitize=thread in their own build tree (kept, so a later
# run rebuilds only what changed), the test host built with it, and its video
# run (a second thread reports the video, a third sends messages, while the
# main thread runs frames). ThreadSanitizer ends the run with an error at the
# first race it sees.
#   tests/host/tsan.sh SOURCE_DIR TSAN_BUILD_DIR WORK_DIR ASSET_DIR JOBS
set -euo pipefail
source_dir=$1
build=$2
work=$3
assets=$4
jobs=${5:-4}
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPAIRLINK_SANITIZE_THREAD=ON -DPAIRLINK_SHARED=OFF \
    -DPAIRLINK_TESTS=OFF -DPAIRLINK_BENCH=OFF > "$build.configure.log"
fi
cmake --build "$build" --target pairlink_static -j "$jobs" > "$build.build.log" ||
  { tail -n 50 "$build.build.log" >&2; exit 1; }

mkdir -p "$work"
# shellcheck disable=SC2046
clang -std=c11 -Wall -Wextra -Wpedantic -Werror -pthread -fsanitize=thread -g -O1 \
  -I"$source_dir/include" $(pkg-config --cflags sdl2) "$here/host.c" -o "$work/host_tsan" "$build/libpairlink.a" \
  $(pkg-config --libs sdl2 SDL2_ttf SDL2_image SDL2_mixer fontconfig libpng zlib) \
  -lstdc++ -lm
echo "ok: host_tsan built with ThreadSanitizer" >&2
export PAIRLINK_TEST_ASSETS=$assets
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
exec "$work/host_tsan" video "$work/data-tsan"
