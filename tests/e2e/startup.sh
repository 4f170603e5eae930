#!/usr/bin/env bash
# The binary starts and ends cleanly: version, usage errors, a short headless run.
set -u
bin="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

out=$("$bin" --version) || fail "--version exited $?"
[[ "$out" == pairlink\ * ]] || fail "--version printed: $out"

"$bin" --no-such-option >/dev/null 2>"$data/err"
rc=$?
[ $rc -eq 2 ] || fail "unknown option exited $rc, not 2"
grep -q "usage:" "$data/err" || fail "no usage line for an unknown option"

"$bin" --size 10 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a bad --size was accepted"

"$bin" --headless --data-dir '' >/dev/null 2>&1
[ $? -eq 2 ] || fail "an empty --data-dir was accepted"
"$bin" --headless --script "$data" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a directory as --script was accepted"

"$bin" --headless --frames 30 --seed 7 --data-dir "$data/d" 2>"$data/log" || fail "headless run exited $? $(cat "$data/log")"
# Fonts linked beside the program are the ones used: no font lookup is needed.
fonts="$(cd "$(dirname "$bin")" && pwd)/fonts"
if [ -e "$fonts/main.ttf" ]; then
    grep -qF "Font: $fonts/main.ttf" "$data/log" || fail "the font beside the program was not used: $(grep Font: "$data/log")"
fi
if [ -e "$fonts/emoji.ttf" ]; then
    grep -qF "emoji: $fonts/emoji.ttf" "$data/log" || fail "the emoji font beside the program was not used"
fi
# SDL_mixer and SDL_image are loaded when first needed, not with the program:
# one call of theirs made directly brings some thirty libraries back to every start.
if command -v readelf >/dev/null; then
    needed=$(readelf -d "$bin" | grep NEEDED)
    for lib in libSDL2_mixer libSDL2_image; do
        [[ "$needed" != *"$lib"* ]] || fail "the program loads $lib at start (a call not made through LazyLibraries.h)"
    done
fi
# The sanitizer build ends cleanly on its own, without the tests' suppression
# file in the environment.
env -u ASAN_OPTIONS -u LSAN_OPTIONS "$bin" --headless --frames 30 --data-dir "$data/bare" 2>"$data/bare.log" ||
  fail "a bare run exited $?: $(tail -5 "$data/bare.log")"
echo ok
