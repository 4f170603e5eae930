#!/usr/bin/env bash
# The level checker's throughput: `--check-levels --runs 3` over the whole
# level table, timed as a whole process by /usr/bin/time (one warm-up, then
# RUNS runs), optionally side by side with another build of the game (the
# yardstick), the two in turn: A B A B ...
#
#   bench/checker_throughput.sh BUILD_DIR [YARDSTICK_BUILD_DIR] [RUNS]
#
# BUILD_DIR holds a Release `pairlink` (cmake -S . -B build
# -DCMAKE_BUILD_TYPE=Release && cmake --build build --target pairlink).
# Prints the load, min / median / max of wall, user and system seconds, the
# ratios A/B taken run by run, and the levels a minute at the median. The
# checker's own exit status (1 when a level is flagged or the casual curve
# breaks) is printed, not acted on.
set -euo pipefail
build=${1:?usage: bench/checker_throughput.sh BUILD_DIR [YARDSTICK_BUILD_DIR] [RUNS]}
yardstick=${2:-}
runs=${3:-7}
levels=$("$build/pairlink" --check-levels --runs 1 --deals 1 2>/dev/null | grep -cE '^ +[0-9]+ +[0-9]+x[0-9]+' || true)
levels=$((levels / 2))  # the bot's table and the players' table
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One timed run of BUILD's checker; appends "wall user sys status" to FILE.
timed() {
    local status=0
    /usr/bin/time -f "%e %U %S" -o "$work/t" "$1/pairlink" --check-levels --runs 3 >/dev/null 2>&1 || status=$?
    echo "$(tail -1 "$work/t") $status" >>"$2"
}

# min / median / max of column COLUMN of FILE.
spread() {
    awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%8.3f %8.3f %8.3f", v[1], m, v[NR] }'
}

echo "load before: $(uptime)"
timed "$build" "$work/warm"
[ -z "$yardstick" ] || timed "$yardstick" "$work/warm"
for _ in $(seq "$runs"); do
    timed "$build" "$work/a"
    [ -z "$yardstick" ] || timed "$yardstick" "$work/b"
done
echo "load after: $(uptime)"
echo "A = $build/pairlink --check-levels --runs 3"
[ -z "$yardstick" ] || echo "B = $yardstick/pairlink --check-levels --runs 3"
echo "exit status of A: $(awk '{ print $4 }' "$work/a" | sort -u | tr '\n' ' ')"
printf '%-10s %8s %8s %8s   (%d runs)\n' "" min median max "$runs"
for side in a b; do
    [ -f "$work/$side" ] || continue
    label=$(echo "$side" | tr ab AB)
    printf '%-10s %s\n' "$label wall s" "$(spread "$work/$side" 1)"
    printf '%-10s %s\n' "$label user s" "$(spread "$work/$side" 2)"
    printf '%-10s %s\n' "$label sys s" "$(spread "$work/$side" 3)"
done
if [ -f "$work/b" ]; then
    paste -d' ' "$work/a" "$work/b" | awk '{ print $1 / $5, ($2 + $3) / ($6 + $7) }' >"$work/ratio"
    printf '%-10s %s\n' "A/B wall" "$(spread "$work/ratio" 1)"
    printf '%-10s %s\n' "A/B cpu" "$(spread "$work/ratio" 2)"
fi
median=$(awk '{ print $1 }' "$work/a" | sort -g | awk '{ v[NR] = $1 } END {
    print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "levels checked per run: $levels; at A's median $median s: $(awk -v l="$levels" -v m="$median" 'BEGIN { printf "%.0f", l * 60 / m }') levels a minute"
