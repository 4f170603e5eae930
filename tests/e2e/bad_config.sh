#!/usr/bin/env bash
# Configuration that cannot serve stops the start with a message naming the
# document and the member, and a non-zero exit (never a crash).
set -u
bin="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
assets="$(dirname "$bin")/assets"

check() {  # name, document file, content, expected text
    rm -rf "$work/assets" && cp -r "$assets" "$work/assets"
    if [ -n "$3" ]; then printf '%s' "$3" > "$work/assets/Config/$2.json"; else rm -f "$work/assets/Config/$2.json"; fi
    "$bin" --headless --frames 1 --assets "$work/assets" --data-dir "$work/data" >/dev/null 2>"$work/err"
    rc=$?
    [ $rc -ne 0 ] || fail "$1: exit 0"
    [ $rc -lt 128 ] || fail "$1: crashed ($rc)"
    grep -q "$4" "$work/err" || fail "$1: no message with '$4': $(tail -3 "$work/err")"
}

check odd_board LevelConfig '{"size":{"1":{"row":3,"col":3}},"level":[{"level":1,"size":"1","time":60,"haveBomb":false,"moveType":0}]}' '"LevelConfig", member "size.1"'
check empty_table LevelConfig '{"size":{"1":{"row":2,"col":2}},"level":[]}' '"LevelConfig"'
check missing_common Common '' 'Common'
check malformed_gallery Gallery '{"gallery": [' 'Gallery'
echo ok
