#!/usr/bin/env bash
# Installs what is missing, builds the two programs (no tests, benchmarks or fuzz targets), and
# starts the desktop program with any arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --programs
scripts/build.sh -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "Built, but there is no display to open a window on: decode scripts here with build/bin/korvel-decode SCRIPT."
  exit 0
fi
exec build/bin/korvel "$@"
