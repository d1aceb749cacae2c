#!/usr/bin/env bash
# The built program ended by a signal in the middle of a save leaves no temporary file behind:
# korvel opens a large text file in a virtual X server, File > Save is chosen by keyboard, and
# the moment the temporary appears beside the file the program is stopped, sent the signal and
# let go on. It must end by that signal, and the folder must hold the old file alone, unchanged.
# With "ignored", the program starts with the signal ignored, as under nohup: then the signal
# must not end it, and the save goes on to its end.
# Usage: interrupted_save.sh KORVEL SIGNAL [ignored]   (SIGNAL: TERM, INT or HUP)
# Needs the Debian packages xvfb, xauth and xdotool.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if [[ ${1:-} != --inside ]]; then
  [[ $# -eq 2 || ($# -eq 3 && $3 == ignored) ]] ||
    fail "usage: interrupted_save.sh KORVEL SIGNAL [ignored]"
  for tool in xvfb-run xauth xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --inside "$@"
fi

korvel=$2
signal=$3
sent=$signal
ignored=${4:-}
work=$(mktemp -d)
folder=$work/documents
mkdir "$folder"
log=$work/korvel.log
pid=
cleanup() {
  if [[ -n $pid ]]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Whether the program is still there: an ended child stays a zombie until it is waited for, and
# kill -0 would still find it. Reads /proc without starting a process.
running() {
  local _pid _name state
  read -r _pid _name state _ <"/proc/$pid/stat" 2>/dev/null && [[ $state != Z ]]
}

# Large enough that writing and syncing it takes far longer than noticing its temporary. Its
# lines already end in CR LF and the cut falls inside a line, so the text loads, and saves,
# byte for byte as it is on disk.
yes $'a line of the text that is being saved when the program is told to end\r' |
  head -c 100000000 >"$folder/large.txt" || true
before=$(cksum <"$folder/large.txt")

# A job started in the background of a script ignores SIGINT; the program gets every signal at
# its default action unless this test ignores it on purpose.
start=(env --default-signal=TERM,INT,HUP)
[[ -n $ignored ]] && start+=(--ignore-signal="$signal")
QT_QPA_PLATFORM=xcb "${start[@]}" "$korvel" "$folder/large.txt" >"$log" 2>&1 &
pid=$!

window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Korvel v1\.0 <' 2>/dev/null | head -n 1 || true)
  [[ -n $window ]] && break
  running || fail "korvel ended before showing its window: $(cat "$log")"
  sleep 0.1
done
[[ -n $window ]] || fail "no window titled with the file appeared"

# Save by its key: the document is titled, so it is written back without a dialog. One chord,
# so that a loaded machine cannot let a key reach the editor before a menu has opened.
xdotool windowfocus --sync "$window"
xdotool key ctrl+s

# Watch for the temporary without starting a process per look.
shopt -s nullglob dotglob
temporaries=()
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  temporaries=("$folder"/.korvel-*)
  ((${#temporaries[@]} > 0)) && break
  running || fail "korvel ended before its save began"
done
((${#temporaries[@]} > 0)) || fail "the save made no temporary file within a minute"
kill -STOP "$pid"
# Stopped, the program cannot finish the save: the signal lands while the temporary is there.
[[ -e ${temporaries[0]} ]] || fail "the save ended before the program could be stopped; make the text larger"
kill "-$signal" "$pid"
kill -CONT "$pid"

if [[ -n $ignored ]]; then
  # The save goes on and ends with the new file in place, the program still running.
  while [[ -e ${temporaries[0]} ]] && running && ((SECONDS < deadline)); do
    sleep 0.1
  done
  running || fail "an ignored SIG$signal ended korvel"
  [[ -e ${temporaries[0]} ]] && fail "the save did not end within a minute"
  signal=TERM
  kill -TERM "$pid"
fi

status=0
for _ in $(seq 300); do
  running || break
  sleep 0.1
done
running && fail "korvel did not end after SIG$signal"
wait "$pid" || status=$?
pid=
expected=$((128 + $(kill -l "$signal")))
[[ $status -eq $expected ]] || fail "korvel ended with status $status, not by SIG$signal ($expected)"

names=("$folder"/*)
[[ ${#names[@]} -eq 1 && ${names[0]} == "$folder/large.txt" ]] ||
  fail "the folder holds ${names[*]#"$folder/"}, not large.txt alone"
[[ $(cksum <"$folder/large.txt") == "$before" ]] || fail "large.txt changed"
if [[ -n $ignored ]]; then
  echo "interrupted save OK: SIG$sent was ignored, the save ended, and SIGTERM ended korvel"
else
  echo "interrupted save OK: SIG$signal ended korvel and left large.txt alone"
fi
