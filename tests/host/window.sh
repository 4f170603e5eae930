#!/usr/bin/env bash
# The test host's window run on an X server of its own (Xvfb, on a display
# number it picks itself, so that runs side by side never meet), with SDL's
# software renderer as the e2e window runs use. Answers 77 (skipped) when
# there is no Xvfb.
#   tests/host/window.sh HOST DATA_DIR
set -u
host=$1
data=$2
if ! command -v Xvfb >/dev/null; then
  echo "SKIP: Xvfb is missing (scripts/setup.sh installs it)" >&2
  exit 77
fi
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
# The system's X, OpenGL and D-Bus libraries keep a little memory for the process,
# and the leak checker's stop of every thread does not stand their threads;
# the host's leaks are checked by its runs without a window.
SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software \
  ASAN_OPTIONS=detect_leaks=0:fast_unwind_on_malloc=1:abort_on_error=0 \
  "$host" window "$data"
