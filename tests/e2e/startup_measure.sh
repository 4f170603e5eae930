#!/usr/bin/env bash
# The start-up measuring setting (PAIRLINK_MEASURE_START): each kind draws its
# frame, prints one stamp line and ends the run early and cleanly.
set -u
bin="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# frame: the very first frame.
PAIRLINK_MEASURE_START=frame "$bin" --headless --frames 600 --data-dir "$data/d" 2>"$data/frame" ||
    fail "frame run exited $? $(cat "$data/frame")"
line=$(grep '^startup: ' "$data/frame") || fail "no stamp line: $(cat "$data/frame")"
[[ "$line" =~ ^startup:\ frame\ [0-9]+\ 1$ ]] || fail "frame stamp reads: $line"

# lobby: the loading bar is skipped; the run ends once the lobby takes input,
# long before a normal start would even leave the loading bar (4-5 s).
PAIRLINK_MEASURE_START=lobby "$bin" --headless --frames 600 --data-dir "$data/d" 2>"$data/lobby" ||
    fail "lobby run exited $? $(cat "$data/lobby")"
line=$(grep '^startup: ' "$data/lobby") || fail "no stamp line: $(cat "$data/lobby")"
[[ "$line" =~ ^startup:\ lobby\ [0-9]+\ ([0-9]+)$ ]] || fail "lobby stamp reads: $line"
frames=${BASH_REMATCH[1]}
[ "$frames" -ge 1 ] && [ "$frames" -lt 120 ] || fail "the lobby took input after $frames frames"

# In a window the stamp follows the present of that frame; the run ends there
# as well, for either kind.
for what in frame lobby; do
    SDL_VIDEODRIVER=dummy PAIRLINK_MEASURE_START=$what timeout 60 "$bin" --data-dir "$data/d" \
        2>"$data/window-$what" || fail "window $what run exited $? $(cat "$data/window-$what")"
    line=$(grep '^startup: ' "$data/window-$what") || fail "no window $what stamp: $(cat "$data/window-$what")"
    [[ "$line" =~ ^startup:\ $what\ [0-9]+\ [0-9]+$ ]] || fail "window $what stamp reads: $line"
done

# Without it nothing is printed and the run goes its full length.
"$bin" --headless --frames 3 --data-dir "$data/d" 2>"$data/plain" || fail "plain run exited $?"
! grep -q '^startup: ' "$data/plain" || fail "a stamp without the setting"
echo ok
