#!/bin/bash
# The processor time a running program takes over a stretch of wall time, as
# a share of one core (user + system of all its threads, from /proc/PID/stat).
#
#   bench/idle_cpu.sh [-s SETTLE] [-t SECONDS] [-c CLICKS] -- COMMAND [ARG ...]
#
# Starts COMMAND, waits SETTLE seconds (default 6) for it to come to rest,
# measures over SECONDS (default 10), then ends it with SIGTERM. CLICKS, for a
# program with a window on an X server: "WAIT:X,Y WAIT:X,Y ...", each a pause
# of WAIT seconds and then a click at X,Y of its window (xdotool), all before
# the settling. For the idle board in a window without a display:
#
#   SDL_VIDEODRIVER=dummy bench/idle_cpu.sh -- build-rel/pairlink --level 3 --data-dir "$(mktemp -d)"
#   xvfb-run -a -s "-screen 0 1280x1100x24" bench/idle_cpu.sh -- build-rel/pairlink --level 3 --data-dir "$(mktemp -d)"
#
#   bench/idle_cpu.sh --cases [-n RUNS] [-t SECONDS] GAME MINIMAL
#
# The animating screens in a 540 x 960 window on an X server without a GPU
# (Xvfb, started with xvfb-run when there is no DISPLAY), RUNS rounds
# (default 5) of every case one after another, then per case the median,
# the lowest and the highest share of a core, and the load before and after:
#   sdl-renderer  MINIMAL: SDL's own renderer clearing and presenting it all
#   sdl-surface   MINIMAL --surface: a square moved in the window's own pixels
#   level1-hint   GAME --level 1: the first level, its hint blinking by itself
#   reward-rays   GAME, lobby -> gold shop -> the stand-in video -> the gold
#                 pop-up turning its rays, waiting for a tap
# GAME is the game binary (build-rel/pairlink), MINIMAL the yardstick
# (build-rel/bench/idle_minimal).
set -eu

if [ "${1:-}" = "--cases" ]; then
    shift
    runs=5
    seconds=10
    while [ $# -gt 0 ]; do
        case "$1" in
            -n) runs=$2; shift 2 ;;
            -t) seconds=$2; shift 2 ;;
            *) break ;;
        esac
    done
    [ $# -eq 2 ] || { echo "usage: $0 --cases [-n RUNS] [-t SECONDS] GAME MINIMAL" >&2; exit 2; }
    game=$(realpath "$1")
    minimal=$(realpath "$2")
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1280x1100x24" "$0" --cases -n "$runs" -t "$seconds" "$game" "$minimal"
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    echo "load before: $(uptime)"
    for round in $(seq "$runs"); do
        for case in sdl-renderer sdl-surface level1-hint reward-rays; do
            data="$work/data-$case-$round"
            mkdir -p "$data"
            case $case in
                sdl-renderer) r=$("$0" -s 3 -t "$seconds" -- "$minimal") ;;
                sdl-surface) r=$("$0" -s 3 -t "$seconds" -- "$minimal" --surface) ;;
                level1-hint) r=$("$0" -s 6 -t "$seconds" -- "$game" --level 1 --data-dir "$data") ;;
                # The lobby's gold counter, then the shop's video button; the
                # stand-in video plays 3 s before the pop-up opens.
                reward-rays) r=$("$0" -s 6 -t "$seconds" -c "6:464,48 2:270,578" -- \
                    "$game" --ads simulate --data-dir "$data") ;;
            esac
            echo "$case $round ${r%% *}" | tee -a "$work/figures"
        done
    done
    echo "load after: $(uptime)"
    for case in sdl-renderer sdl-surface level1-hint reward-rays; do
        awk -v c="$case" '$1 == c { print $3 }' "$work/figures" | sort -g |
            awk -v c="$case" '{ v[NR] = $1 } END {
                m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                printf "%-13s median %6.2f %%  lowest %6.2f %%  highest %6.2f %%  (%d runs)\n", c, m, v[1], v[NR], NR }'
    done
    exit 0
fi

settle=6
seconds=10
clicks=""
while [ $# -gt 0 ]; do
    case "$1" in
        -s) settle=$2; shift 2 ;;
        -t) seconds=$2; shift 2 ;;
        -c) clicks=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [-s SETTLE] [-t SECONDS] [-c CLICKS] -- COMMAND [ARG ...]" >&2; exit 2; }

"$@" >/dev/null 2>&1 &
pid=$!
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
now() { date +%s.%N; }
if [ -n "$clicks" ]; then
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    for click in $clicks; do
        sleep "${click%%:*}"
        at=${click#*:}
        xdotool mousemove --window "$window" "${at%,*}" "${at#*,}" click 1
    done
fi
sleep "$settle"
t0=$(now); c0=$(ticks)
sleep "$seconds"
t1=$(now); c1=$(ticks)
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f %% of one core over %.1f s\n", 100 * c / hz / (t1 - t0), t1 - t0 }'
