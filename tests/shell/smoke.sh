#!/usr/bin/env bash
# Smoke test of the built program: starts korvel in a virtual X server with a compiled script
# and, after it, Qt's own options, which it ignores like any other argument after the first
# (they used to end it before any window), checks the window title and icon, saves a screenshot
# into the build folder, opens the About window with the keyboard and closes it with Escape,
# and ends the program through File > Exit as a user would; then starts it once more and ends
# it with Ctrl+Q.
# Usage: smoke.sh KORVEL OUTPUT_DIR
# Needs the Debian packages xvfb, xauth, xdotool, x11-utils (xprop) and imagemagick (import,
# convert).
set -euo pipefail
source "$(dirname "$0")/x11_program.sh"

if [[ ${1:-} != --inside ]]; then
  [[ $# -eq 2 ]] || fail "usage: smoke.sh KORVEL OUTPUT_DIR"
  for tool in xvfb-run xauth xdotool xprop import convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi

korvel=$2
out=$3
log=$out/smoke-korvel.log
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
  >"$log" 2>&1 &
pid=$!

# The icon the desktop shows for a window: xprop draws each size Qt gave it, the first 16 x 16.
has_icon() {
  local shown
  shown=$(xprop -id "$1" _NET_WM_ICON)
  [[ $shown == *"Icon (16 x 16)"* ]]
}

window=$(wait_for_window '^Korvel v1\.0')

# A decoded script leaves the document untitled.
title=$(xdotool getwindowname "$window")
[[ $title == "Korvel v1.0" ]] || fail "window title is '$title'"

sleep 1
# import composes every window into the picture (xwd -root leaves some of them black).
import -window root "$out/smoke.png"
# The editor paints the window white; a blank (black) screen means nothing was drawn.
brightness=$(convert "$out/smoke.png" -colorspace Gray -format '%[fx:mean]' info:)
awk -v b="$brightness" 'BEGIN { exit !(b > 0.2) }' || fail "screenshot is blank (mean $brightness)"

has_icon "$window" || fail "the main window has no icon"

# Help > About by keyboard, and Escape closes it. There is no window manager to give the windows
# the focus.
xdotool windowfocus --sync "$window"
xdotool key alt+h
sleep 0.3
xdotool key b
about=$(wait_for_window '^About Korvel v1\.0$')
has_icon "$about" || fail "the About window has no icon"
xdotool windowfocus --sync "$about"
xdotool key Escape
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^About Korvel' >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^About Korvel' >/dev/null 2>&1 && fail "Escape left the About window open"

# File > Exit by keyboard.
xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for_end "File > Exit"

# Once more, ended with Ctrl+Q.
QT_QPA_PLATFORM=xcb "$korvel" >>"$log" 2>&1 &
pid=$!
window=$(wait_for_window '^Korvel v1\.0')
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
wait_for_end "Ctrl+Q"
echo "smoke test OK: title '$title', screenshot $out/smoke.png"
