#!/usr/bin/env bash
# The command line of the built program: --help and --version answer on standard output with
# exit status 0 and open no window (without any display to open one on), a wrong one exits 2;
# then, in a virtual X server, a copy of the program with no constants table shows the box about
# it and still opens the file named on the command line, --constants takes a table, and -- lets
# a file named --help be opened.
# Usage: command_line.sh KORVEL OUTPUT_DIR
# Needs the Debian packages xvfb, xauth and xdotool.
set -euo pipefail
source "$(dirname "$0")/x11_program.sh"

if [[ ${1:-} == --inside ]]; then korvel=$2; else korvel=${1:-}; fi
[[ -n $korvel ]] && korvel=$(realpath "$korvel")
work=$(mktemp -d)
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Runs korvel with no display at all; sets status, out and err.
run_without_display() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$korvel" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

if [[ ${1:-} != --inside ]]; then
  [[ $# -eq 2 ]] || fail "usage: command_line.sh KORVEL OUTPUT_DIR"

  for answer in --help "--constants mine.ini --help"; do
    # shellcheck disable=SC2086
    run_without_display $answer
    [[ $status -eq 0 ]] || fail "korvel $answer: status $status, error '$err'"
    [[ $out == "Usage: korvel [--constants FILE] [--] [PATH]"* ]] || fail "korvel $answer printed '$out'"
    [[ $out == *"~/.config/korvel/constants.ini"* ]] || fail "korvel $answer does not tell where the table is"
    [[ -z $err ]] || fail "korvel $answer wrote '$err' on standard error"
  done

  run_without_display --version
  [[ $status -eq 0 && $out == "korvel (Korvel v1.0)" && -z $err ]] ||
    fail "korvel --version: status $status, '$out', '$err'"

  run_without_display --constants
  [[ $status -eq 2 && -z $out ]] || fail "korvel --constants: status $status, '$out'"
  [[ $err == "korvel: option '--constants' needs a FILE"$'\n'"Usage: korvel"* ]] ||
    fail "korvel --constants wrote '$err'"

  status=0
  env -u DISPLAY "$korvel" --help >/dev/full 2>"$work/err" || status=$?
  [[ $status -eq 1 && $(cat "$work/err") == "korvel: standard output: Disk full" ]] ||
    fail "korvel --help >/dev/full: status $status, '$(cat "$work/err")'"

  for tool in xvfb-run xauth xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi

log=$3/command-line-korvel.log
: >"$log"

# Starts korvel (the program $1) in $work with the other arguments, no table of the user's.
start() {
  local program=$1
  shift
  (cd "$work" && XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb exec "$program" "$@") \
    >>"$log" 2>&1 &
  pid=$!
}

# Presses Enter in the error box titled "Korvel" that the start-up shows.
dismiss_box() {
  local box
  box=$(wait_for_window '^Korvel$')
  xdotool windowfocus --sync "$box"
  xdotool key Return
}

# Ends korvel with Ctrl+Q in its window, and checks that it ended with status 0.
end_in() {
  xdotool windowfocus --sync "$1"
  xdotool key ctrl+q
  wait_for_end "Ctrl+Q"
}

mkdir -p "$work/alone" "$work/config"
printf 'notes' >"$work/notes.txt"
printf 'a file named --help' >"$work/--help"
printf '3,THREE\r\n' >"$work/good.ini"

# A copy of the program with no constants.ini beside it: the box about the table comes first,
# then the window with the file named on the command line.
cp "$korvel" "$work/alone/korvel"
start "$work/alone/korvel" notes.txt
dismiss_box
window=$(wait_for_window '^Korvel v1\.0 <notes\.txt>')
end_in "$window"

# A table named on the command line that does not load: the same, with the file opened.
start "$korvel" --constants missing.ini notes.txt
dismiss_box
window=$(wait_for_window '^Korvel v1\.0 <notes\.txt>')
end_in "$window"

# -- ends the options: the file named --help opens, with the table given before it.
start "$korvel" --constants good.ini -- --help
window=$(wait_for_window '^Korvel v1\.0 <--help>')
xdotool search --onlyvisible --name '^Korvel$' >/dev/null 2>&1 && fail "good.ini did not load"
end_in "$window"

echo "command-line test OK"
