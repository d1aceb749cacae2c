#!/usr/bin/env bash
# Builds the libFuzzer targets and runs all of them at once, each for SECONDS seconds:
#   scripts/fuzz.sh [SECONDS]      (or FUZZ_SECONDS=...; default 60)
# Prints the executions and the coverage each target reached, and fails when any target
# crashes, leaks, trips a sanitizer, hangs on one input, runs out of memory or finds output
# that differs from its reference. Findings are kept under BUILD/fuzz-artifacts/TARGET/.
#
# Each target starts from its committed seed corpus (fuzz/corpus/TARGET, which this script
# first checks is still what korvel_fuzz_seeds writes) plus what earlier runs in the same build
# folder found (BUILD/fuzz-corpus/TARGET, where new inputs go; the committed seeds are never
# changed). The build folder is FUZZ_BUILD_DIR, by default build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
targets=(decode constants number_text)
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DKORVEL_BUILD_FUZZ=ON \
  -DKORVEL_BUILD_SHELL=OFF -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF >/dev/null
ninja -C "$build_dir" korvel_fuzz_seeds "${targets[@]/#/korvel_fuzz_}"
bin="$build_dir/bin"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$bin/korvel_fuzz_seeds" "$scratch/corpus"
if ! diff -r "$scratch/corpus" fuzz/corpus >/dev/null; then
  echo "fuzz/corpus differs from what korvel_fuzz_seeds writes; regenerate it with" >&2
  echo "  rm -r fuzz/corpus && $bin/korvel_fuzz_seeds fuzz/corpus" >&2
  exit 1
fi

# Options per target: longest input, and the dictionary if there is one.
declare -A max_len=([decode]=4096 [constants]=8192 [number_text]=64)
export UBSAN_OPTIONS=print_stacktrace=1
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build_dir/fuzz-corpus/$target" "$build_dir/fuzz-artifacts/$target"
  options=(
    -max_total_time="$seconds" -print_final_stats=1
    -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512
    -max_len="${max_len[$target]}"
    -artifact_prefix="$build_dir/fuzz-artifacts/$target/"
  )
  [[ -f "fuzz/$target.dict" ]] && options+=(-dict="fuzz/$target.dict")
  echo "Fuzzing $target for $seconds s"
  "$bin/korvel_fuzz_$target" "${options[@]}" \
    "$build_dir/fuzz-corpus/$target" "fuzz/corpus/$target" >"$scratch/$target.log" 2>&1 &
  pids+=($!)
done

# What a sanitizer or libFuzzer prints when it finds something, in case an exit status hides it.
findings='ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|^==[0-9]+== ?ERROR'
failed=0
printf '\n%-12s %14s %10s %10s %8s  %s\n' target executions coverage features corpus result
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log="$scratch/$target.log"
  status=0
  wait "${pids[$i]}" || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # The last status line, e.g. "#123456 DONE cov: 812 ft: 3021 corp: 310/52Kb ...".
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  coverage=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  result=ok
  if ((status != 0)) || grep -qE "$findings" "$log"; then
    result="FAILED (exit $status)"
    failed=1
  fi
  printf '%-12s %14s %10s %10s %8s  %s\n' "$target" "${executions:-?}" "${coverage:-?}" \
    "${features:-?}" "${corpus:-?}" "$result"
  if [[ "$result" != ok ]]; then
    cp "$log" "$build_dir/fuzz-artifacts/$target/last-run.log"
    echo "---- $target: end of its log, kept whole in $build_dir/fuzz-artifacts/$target/"
    tail -n 40 "$log"
    echo "----"
  fi
done
exit "$failed"
