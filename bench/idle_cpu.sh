#!/bin/bash
# The processor time a running program takes over a stretch of wall time, as
# a share of one core (user + system of all its threads, from /proc/PID/stat).
#
#   bench/idle_cpu.sh [-s SETTLE] [-t SECONDS] -- COMMAND [ARG ...]
#
# Starts COMMAND, waits SETTLE seconds (default 6) for it to come to rest,
# measures over SECONDS (default 10), then ends it with SIGTERM. For the idle
# board in a window without a display:
#
#   SDL_VIDEODRIVER=dummy bench/idle_cpu.sh -- build-rel/pairlink --level 3 --data-dir "$(mktemp -d)"
#   xvfb-run -a -s "-screen 0 1280x1100x24" bench/idle_cpu.sh -- build-rel/pairlink --level 3 --data-dir "$(mktemp -d)"
set -eu
settle=6
seconds=10
while [ $# -gt 0 ]; do
    case "$1" in
        -s) settle=$2; shift 2 ;;
        -t) seconds=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [-s SETTLE] [-t SECONDS] -- COMMAND [ARG ...]" >&2; exit 2; }

"$@" >/dev/null 2>&1 &
pid=$!
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
now() { date +%s.%N; }
sleep "$settle"
t0=$(now); c0=$(ticks)
sleep "$seconds"
t1=$(now); c1=$(ticks)
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.2f %% of one core over %.1f s\n", 100 * c / hz / (t1 - t0), t1 - t0 }'
