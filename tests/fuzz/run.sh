#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each one on its
# seed inputs for a while. Any finding (a crash, a sanitizer report, a leak, a
# broken check) fails the run and is kept in build-fuzz/findings/.
#
#   tests/fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#
# SECONDS_PER_TARGET defaults to 3. A run of a minute or more keeps the inputs
# it finds in build-fuzz/corpus/<target>/ and starts from them next time; a
# shorter one (the smoke run of ./test) starts from the seeds alone, so that
# its time stays what it is. The seeds in tests/fuzz/<target>/ are only read.
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-3}"
shift || true
build=build-fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(record config template java_massage automation)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPAIRLINK_FUZZ=ON -DPAIRLINK_TESTS=OFF -DPAIRLINK_BENCH=OFF >/dev/null || exit 1
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >"$build/build.log" 2>&1 || {
  tail -30 "$build/build.log" >&2
  exit 1
}

mkdir -p "$build/findings"
if [ "$seconds" -ge 60 ]; then
  corpora="$build/corpus"
else
  corpora="$build/corpus-smoke"
  rm -rf "$corpora"
fi
# The targets run side by side; each reports when all are done.
pids=()
for target in "${targets[@]}"; do
  corpus="$corpora/$target"
  mkdir -p "$corpus"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$build/tests/fuzz/pairlink_fuzz_$target" -max_total_time="$seconds" -timeout=30 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
    "$corpus" "tests/fuzz/$target" >"$build/fuzz-$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$build/fuzz-$target.log"
  wait "${pids[$i]}"
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "fuzz $target: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "fuzz $target: FINDING (exit $rc) after ${runs:-?} executions; see $log" >&2
    grep -E "ERROR|runtime error|fuzz check failed|Test unit written" "$log" | head -5 >&2
    status=1
  fi
done
exit $status
