#!/usr/bin/env bash
# Builds the libraries of the web build with emscripten from Debian's source
# packages: zlib, libpng, freetype (with PNG, for colour emoji), SDL2,
# SDL2_ttf, SDL2_image and SDL2_mixer. They go into a cache outside the
# clone, named after their versions, and are built only once per set of
# versions. Prints the prefix (include/, lib/) on standard output; the rest
# of what it says goes to standard error.
#
#   scripts/web-deps.sh            build what is missing, print the prefix
#   scripts/web-deps.sh --prefix   print the prefix only
set -euo pipefail

# Pinned to versions whose sources the archive serves.
SOURCES=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  freetype=2.12.1+dfsg-5+deb12u4
  libsdl2=2.26.5+dfsg-1
  libsdl2-ttf=2.20.1+dfsg-2
  libsdl2-image=2.6.3+dfsg-1
  libsdl2-mixer=2.6.2+dfsg-2
)

tag=""
for s in "${SOURCES[@]}"; do
  v=${s#*=}; v=${v#*:}
  tag+="${s%%=*}-${v%%+*}_"
done
key=$(printf '%s' "${SOURCES[*]}" | sha1sum | cut -c1-8)
CACHE=${PAIRLINK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pairlink}
PREFIX="$CACHE/web-$key"
if [ "${1:-}" = "--prefix" ]; then
  echo "$PREFIX"
  exit 0
fi
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

JOBS=${PAIRLINK_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$JOBS" -gt 6 ] && JOBS=6
WORK="$CACHE/web-src-$key"
mkdir -p "$PREFIX" "$WORK"
LOG="$WORK/build.log"
echo "Building the web libraries into $PREFIX (log: $LOG)" >&2
: >"$LOG"

say() { echo "  $*" >&2; }
run() { "$@" >>"$LOG" 2>&1 || { echo "failed: $* (see $LOG)" >&2; tail -30 "$LOG" >&2; exit 1; }; }

# apt-get source needs deb-src lines; Debian's images ship deb lines only.
ensure_deb_src() {
  if apt-get source --print-uris --only-source zlib >/dev/null 2>&1 &&
     [ -n "$(apt-get source --print-uris --only-source zlib 2>/dev/null | grep -i "'http")" ]; then
    return 0
  fi
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  say "adding Debian's source lines (/etc/apt/sources.list.d/pairlink-deb-src.sources)"
  $sudo tee /etc/apt/sources.list.d/pairlink-deb-src.sources >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $sudo apt-get update >>"$LOG" 2>&1
}

# Unpacks one source package into $WORK/<name>/ and prints that folder.
fetch() {
  local package=$1 name=${1%%=*}
  local dir="$WORK/$name"
  if [ ! -d "$dir" ]; then
    local tmp="$WORK/.fetch-$name"
    rm -rf "$tmp" && mkdir -p "$tmp"
    (cd "$tmp" && apt-get source --only-source "$package" >>"$LOG" 2>&1) ||
      { echo "apt-get source $package failed (see $LOG)" >&2; tail -20 "$LOG" >&2; exit 1; }
    local unpacked
    unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$unpacked" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

# emcc links through node scripts that need Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig"
CFLAGS_WEB="-O2"

cmake_build() {
  local src=$1 bld=$2
  shift 2
  run emcmake cmake -S "$src" -B "$bld" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$CFLAGS_WEB" "$@"
  run cmake --build "$bld" -j "$JOBS"
  run cmake --install "$bld"
}

ensure_deb_src
start=$(date +%s)

d=$(fetch "${SOURCES[0]}"); say "zlib"
# zlib's CMake build fails on Debian's tree; its own configure works.
(cd "$d" && run emconfigure ./configure --static --prefix="$PREFIX" && run emmake make -j "$JOBS" libz.a &&
  run emmake make install)

d=$(fetch "${SOURCES[1]}"); say "libpng"
cmake_build "$d" "$WORK/build-libpng" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a"

d=$(fetch "${SOURCES[2]}"); say "freetype"
cmake_build "$d" "$WORK/build-freetype" -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DPNG_PNG_INCLUDE_DIR="$PREFIX/include" -DPNG_LIBRARY="$PREFIX/lib/libpng16.a" \
  -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a"

d=$(fetch "${SOURCES[3]}"); say "SDL2 (its configure step takes a few minutes)"
cmake_build "$d" "$WORK/build-sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF

d=$(fetch "${SOURCES[4]}"); say "SDL2_ttf"
cmake_build "$d" "$WORK/build-sdl2-ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" \
  -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a"

d=$(fetch "${SOURCES[5]}"); say "SDL2_image"
cmake_build "$d" "$WORK/build-sdl2-image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG=OFF \
  -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"

d=$(fetch "${SOURCES[6]}"); say "SDL2_mixer"
cmake_build "$d" "$WORK/build-sdl2-mixer" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"

# nlohmann's JSON is header-only; the web build reads it from the prefix.
mkdir -p "$PREFIX/include"
cp -r /usr/include/nlohmann "$PREFIX/include/"

printf '%s\n' "${SOURCES[@]}" >"$PREFIX/.complete"
say "done in $(( $(date +%s) - start )) s"
rm -rf "$WORK"
echo "$PREFIX"
