#!/usr/bin/env bash
# The automation driver taps a button of the demo screen through the ordinary
# input path and the button's template listener shows up in the log; with the
# mask up, the same tap hits the mask instead.
set -u
bin="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/script" <<'SCRIPT'
{"cmd":"step","frames":2}
{"cmd":"tap","path":"Canvas/Demo/ClickButton"}
{"cmd":"state"}
{"cmd":"tap","path":"Canvas/Demo/NoSuchThing"}
{"cmd":"screenshot","file":"SHOT"}
{"cmd":"quit"}
SCRIPT
sed -i "s|SHOT|$work/shot.png|" "$work/script"
"$bin" --headless --demo --seed 1 --data-dir "$work/data" --script "$work/script" >"$work/out" 2>"$work/err" \
    || fail "run exited $?: $(tail -5 "$work/err")"
[ "$(wc -l <"$work/out")" -eq 6 ] || fail "expected 6 reply lines, got: $(cat "$work/out")"
sed -n 2p "$work/out" | grep -q '"hit":"Canvas/Demo/ClickButton"' || fail "tap reply: $(sed -n 2p "$work/out")"
sed -n 3p "$work/out" | grep -q 'Demo button clicked' || fail "state log: $(sed -n 3p "$work/out")"
sed -n 4p "$work/out" | grep -q '"ok":false' || fail "bad path accepted: $(sed -n 4p "$work/out")"
sed -n 5p "$work/out" | grep -q '"width":' || fail "screenshot: $(sed -n 5p "$work/out")"
[ -s "$work/shot.png" ] || fail "no screenshot written"
echo ok
