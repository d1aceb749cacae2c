# Sourced by the tests that drive the real program in a virtual X server. They set pid to the
# program's process and log to the file its output goes to.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The first shown window whose title matches $1.
wait_for_window() {
  local found=
  for _ in $(seq 100); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [[ -n $found ]] && break
    kill -0 "$pid" 2>/dev/null || fail "korvel ended before showing '$1': $(cat "$log")"
    sleep 0.1
  done
  [[ -n $found ]] || fail "no window titled '$1' appeared"
  echo "$found"
}

# Waits for the program to end after $1, with status 0.
wait_for_end() {
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "korvel did not end after $1"
  local status=0
  wait "$pid" || status=$?
  pid=
  [[ $status -eq 0 ]] || fail "korvel ended with status $status after $1"
}
