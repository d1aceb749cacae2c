#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan), every fuzz target for
# FUZZ_SECONDS seconds (default 60; see scripts/fuzz.sh), and last the tests of the normal
# build, whose summary is the last thing printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR=build-asan scripts/build.sh -DKORVEL_SANITIZE=address,undefined
# The real program under a virtual X server keeps the session bus connection of a system library
# to the end; the suppressions name that library alone.
LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan_system_libraries.supp UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

echo "== Fuzzing, ${FUZZ_SECONDS:-60} s per target"
scripts/fuzz.sh "${FUZZ_SECONDS:-60}"

echo "== The normal build"
# Everything, tests and benchmarks too, also where scripts/run.sh built only the programs.
scripts/build.sh -DKORVEL_BUILD_TESTS=ON -DKORVEL_BUILD_BENCH=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
