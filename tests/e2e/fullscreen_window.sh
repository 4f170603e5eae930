#!/usr/bin/env bash
# F11 in a real window on an X server (Xvfb), once on a bare server and once
# under a window manager: the window covers the display and the game draws
# at that size, and F11 again puts the window back where and as large as it
# was, the game drawing at that size again.
set -u
bin="$1"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo xprop openbox; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
work=$(mktemp -d)
pids=()
cleanup() {
  local p
  # SDL turns a plain kill into a quit request; whatever is left goes for good.
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A server of its own on a free display number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

# Polls until the command's output holds the text (at most 15 s).
wait_for() {
  local what="$1"; shift
  for _ in $(seq 150); do
    "$@" 2>/dev/null | grep -q -- "$what" && return 0
    sleep 0.1
  done
  return 1
}
geometry() {
  [ -n "$1" ] || return 1
  timeout 5 xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}'
}

# One run of the game: F11, then F11 again.
try() {
  local name="$1" log="$work/$1.log"
  # The window's drawing threads do not stand the slow unwinder of the
  # sanitizer's allocation traces; leaks of the system's GL are not ours.
  SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
    ASAN_OPTIONS=detect_leaks=0:fast_unwind_on_malloc=1:abort_on_error=0 \
    "$bin" --data-dir "$work/data-$name" --seed 3 --size 540x960 --ads off 2>"$log" &
  local game=$!
  pids+=($game)
  local window=""
  for _ in $(seq 150); do
    window=$(timeout 5 xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "$name: no window: $(tail -5 "$log")"
  wait_for "Screen resolution changes to\|Banner" cat "$log" || true
  local before
  before=$(geometry "$window")
  [[ "$before" == *" 540x960" ]] || fail "$name: the window starts as $before"

  timeout 5 xdotool mousemove --window "$window" 270 480
  timeout 5 xdotool windowfocus --sync "$window" 2>/dev/null || true
  timeout 5 xdotool key F11
  wait_for "0,0 1280x1024" geometry "$window" ||
    fail "$name: after F11 the window is $(geometry "$window"), not the whole display"
  wait_for "Screen resolution changes to: 1280x1024" cat "$log" ||
    fail "$name: the game does not draw at the display's size: $(grep -i screen "$log")"

  timeout 5 xdotool key F11
  wait_for "$before" geometry "$window" ||
    fail "$name: after F11 again the window is $(geometry "$window"), not $before"
  wait_for "Screen resolution changes to: 540x960" cat "$log" ||
    fail "$name: the game does not draw at the window's size again: $(grep -i screen "$log")"

  timeout 5 xdotool key Escape
  for _ in $(seq 150); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null && fail "$name: the game did not end on the back key"
  echo "$name: ok"
}

try bare

openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for "window id" timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
try managed
echo ok
