#!/usr/bin/env bash
# Smoke test of the built program: starts korvel in a virtual X server with a compiled script
# and, after it, Qt's own options, which it ignores like any other argument after the first
# (they used to end it before any window), checks the window title, saves a screenshot into the
# build folder, and ends the program through File > Exit as a user would.
# Usage: smoke.sh KORVEL OUTPUT_DIR
# Needs the Debian packages xvfb, xauth, xdotool and imagemagick (import, convert).
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [[ ${1:-} != --inside ]]; then
  [[ $# -eq 2 ]] || fail "usage: smoke.sh KORVEL OUTPUT_DIR"
  for tool in xvfb-run xauth xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi

korvel=$2
out=$3
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The 8-byte file header, then code 24 (no statement) and two zero bytes: decoded as one
# report of unknown codes, whatever statements the decoder knows.
printf '\0\0\0\0\0\0\0\0\030\0\0' >"$work/smoke.ibi"

# The real X platform, whatever the test environment says; the options after the file would
# make Qt load no platform, connect to no display, and mirror the window.
QT_QPA_PLATFORM=xcb "$korvel" "$work/smoke.ibi" -platform bogus -display nowhere:0 -reverse \
  >"$out/smoke-korvel.log" 2>&1 &
pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Korvel v1\.0' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || fail "korvel ended before showing its window: $(cat "$out/smoke-korvel.log")"
  sleep 0.1
done
[[ -n $window ]] || fail "no window titled Korvel v1.0 appeared"

# A decoded script leaves the document untitled.
title=$(xdotool getwindowname "$window")
[[ $title == "Korvel v1.0" ]] || fail "window title is '$title'"

sleep 1
# import composes every window into the picture (xwd -root leaves some of them black).
import -window root "$out/smoke.png"
# The editor paints the window white; a blank (black) screen means nothing was drawn.
brightness=$(convert "$out/smoke.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v b="$brightness" 'BEGIN { exit !(b > 0.2) }' || fail "screenshot is blank (mean $brightness)"

# File > Exit by keyboard. There is no window manager to give the window the focus.
xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "korvel did not end after File > Exit"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || fail "korvel ended with status $status"
echo "smoke test OK: title '$title', screenshot $out/smoke.png"
