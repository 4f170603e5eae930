#!/usr/bin/env bash
# Installs a build into a fresh prefix and builds the test host against the
# installed library only (and SDL2 for its own window), three ways: with
# pkg-config against libpairlink.so (host_shared) and against libpairlink.a
# alone (host_static, pairlink-static), and with the CMake package
# (host_cmake). Checks the package's version and that the shared
# library shows the C interface alone.
#   tests/host/build.sh BUILD_DIR WORK_DIR VERSION [CC]
set -euo pipefail
build=$1
work=$2
version=$3
cc=${4:-cc}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

pc=$(find "$prefix" -name pairlink.pc -path '*/pkgconfig/*' | head -n 1)
[ -n "$pc" ] || fail "no pairlink.pc under $prefix"
export PKG_CONFIG_PATH=$(dirname "$pc")
[ "$(pkg-config --modversion pairlink)" = "$version" ] ||
  fail "pkg-config version $(pkg-config --modversion pairlink), expected $version"
libdir=$(pkg-config --variable=libdir pairlink)
[ -f "$libdir/libpairlink.a" ] || fail "no libpairlink.a in $libdir"
[ -f "$(pkg-config --variable=includedir pairlink)/pairlink/host.h" ] || fail "no installed host.h"
[ -d "$(pkg-config --variable=assetdir pairlink)/Config" ] || fail "no installed assets"
echo "ok: installed into $prefix, pairlink $version" >&2

host_c=$here/host.c
flags=(-std=c11 -Wall -Wextra -Wpedantic -Werror -pthread)
# shellcheck disable=SC2046
"$cc" "${flags[@]}" "$host_c" -o "$work/host_static" $(pkg-config --cflags --libs pairlink-static sdl2)
readelf -d "$work/host_static" | grep -q 'libpairlink\.so' && fail "host_static loads libpairlink.so"
echo "ok: host_static links libpairlink.a alone (pkg-config pairlink-static)" >&2

if [ -f "$libdir/libpairlink.so" ]; then
  exported=$(nm -D --defined-only "$libdir/libpairlink.so" | awk '{print $3}' |
    grep -v -e '^pairlink_host_' -e '^__lsan_default_suppressions$' || true)
  [ -z "$exported" ] || fail "libpairlink.so shows more than the C interface: $exported"
  # shellcheck disable=SC2046
  "$cc" "${flags[@]}" "$host_c" -o "$work/host_shared" $(pkg-config --cflags --libs pairlink sdl2) \
    -Wl,-rpath,"$libdir"
  readelf -d "$work/host_shared" | grep -q 'libpairlink\.so' || fail "host_shared does not load libpairlink.so"
  echo "ok: host_shared links libpairlink.so, which shows the C interface alone" >&2
fi

CC=$cc cmake -S "$here" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Debug > "$work/cmake.log"
cmake --build "$work/cmake-build" > "$work/cmake-build.log"
cp "$work/cmake-build/pairlink_test_host" "$work/host_cmake"
echo "ok: host_cmake built with find_package(pairlink)" >&2
