#!/usr/bin/env bash
# Makes the asset tree that the web build packs from the desktop one, smaller
# for a phone's first load: sounds as Ogg Vorbis instead of WAV (oggenc), and
# pictures with their colours quantised where that keeps them close to the
# original (pngquant, quality 70 to 95; a picture it cannot shrink at that
# quality stays as it was), and no raw pixels beside the pictures. Everything
# else is copied as it is.
#
#   scripts/web-pack.sh SOURCE_TREE TARGET_TREE
set -euo pipefail
src=$1
dst=$2
jobs=${PAIRLINK_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 6 ] && jobs=6
rm -rf "$dst"
mkdir -p "$dst"
cp -r "$src"/. "$dst"/
find "$dst" -name '*.wav' -print0 | xargs -0 -r -P "$jobs" -I{} sh -c \
  'oggenc --quiet -q 2 -o "${1%.wav}.ogg" "$1" && rm "$1"' _ {}
# Raw pixels kept beside a PNG speed up a desktop start; a phone would only
# download them: the PNG serves.
find "$dst" -name '*.rgba' -delete
# pngquant answers 98 or 99 for a picture it leaves alone.
find "$dst" -name '*.png' -print0 | xargs -0 -r -P "$jobs" -n 16 sh -c \
  'pngquant --force --ext .png --quality 70-95 --skip-if-larger --strip "$@"; s=$?; [ $s -eq 0 ] || [ $s -eq 98 ] || [ $s -eq 99 ]' _
