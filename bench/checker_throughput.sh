#!/usr/bin/env bash
# The level checker's throughput: `--check-levels --runs 3` over the whole
# level table, timed as a whole process by farm-bench (median of RUNS runs),
# optionally paired against another build of the game (the yardstick).
#
#   bench/checker_throughput.sh BUILD_DIR [YARDSTICK_BUILD_DIR] [RUNS]
#
# BUILD_DIR holds a Release `pairlink` (cmake -S . -B build
# -DCMAKE_BUILD_TYPE=Release && cmake --build build --target pairlink).
# Prints farm-bench's table, the load, and the levels a minute at the median.
set -euo pipefail
build=${1:?usage: bench/checker_throughput.sh BUILD_DIR [YARDSTICK_BUILD_DIR] [RUNS]}
yardstick=${2:-}
runs=${3:-7}
levels=$("$build/pairlink" --check-levels --runs 1 --deals 1 2>/dev/null | grep -cE '^ +[0-9]+ +[0-9]+x[0-9]+' || true)
levels=$((levels / 2))  # the bot's table and the players' table
args=(--check-levels --runs 3)
echo "load before: $(uptime)"
if [ -n "$yardstick" ]; then
  farm-bench -n "$runs" --timeout 600 --vs "sh -c 'exec $yardstick/pairlink ${args[*]} >/dev/null 2>&1'" \
    -- sh -c "exec $build/pairlink ${args[*]} >/dev/null 2>&1"
else
  farm-bench -n "$runs" --timeout 600 -- sh -c "exec $build/pairlink ${args[*]} >/dev/null 2>&1"
fi
echo "load after: $(uptime)"
echo "levels checked per run: $levels (levels a minute = $levels * 60 / median wall seconds)"
