#!/bin/bash
# A signal that would end the window (SIGTERM from kill or a session that
# ends, SIGHUP, Ctrl+C in its terminal) ends a run as Cancel does: the
# previous report and name list stay, no file of the run is left, and the
# program ends with 128 + the signal. Outside a run, and with a box open,
# the program ends at once. The source is made slow to read (slow_read,
# preloaded), so that the run lasts long enough whatever the machine.
source "$(dirname "$0")/lib.sh"
: "${BRINDLEMARK_SLOW_READ:?the path of the slow_read library}"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
{ yes 'some words of a page and a link to http://a.example/page in it' || true; } | head -c 64M > "$APP_DIR/indata.txt"

# Waits (with a generous limit) for the program to end; checks its status.
expect_exit() {
  local status=0
  for _ in $(seq 600); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end"
  wait "$APP_PID" || status=$?
  APP_PID=""
  [ "$status" -eq "$1" ] || fail "exit status $status, not $1"
}

# The previous set, exactly: nothing of the run beside it.
expect_previous_set() {
  expect_bytes "$APP_DIR/out.html" 'previous report\n'
  expect_bytes "$APP_DIR/outdata.txt" 'previous.example\n'
  expect_bytes "$APP_DIR/o.txt" 'previous staging\n'
  local left
  left=$(cd "$APP_DIR" && find . -type f ! -name 'set*.txt' ! -name indata.txt ! -name out.html ! -name outdata.txt \
         ! -name o.txt | sort)
  [ -z "$left" ] || fail "left beside the previous set: $left"
  [ ! -s "$LAUNCHES" ] || fail "something was opened: $(cat "$LAUNCHES")"
}

start_slow() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
    LD_PRELOAD="$BRINDLEMARK_SLOW_READ" BRINDLEMARK_SLOW_FILE="$APP_DIR/indata.txt" start_app
}

# signal  status: during a run
for row in "TERM 143" "HUP 129" "INT 130"; do
  read -r signal status <<< "$row"
  printf 'previous report\n' > "$APP_DIR/out.html"
  printf 'previous.example\n' > "$APP_DIR/outdata.txt"
  printf 'previous staging\n' > "$APP_DIR/o.txt"
  start_slow
  main=$(wait_window "Brindlemark v1.0")
  keys "$main" ctrl+t                    # Count TIC from the data file
  wait_window "Count TIC" > /dev/null
  kill -"$signal" "$APP_PID"
  expect_exit "$status"
  expect_previous_set
done

# Outside a run, and with a modal box open (the file dialog).
start_app
main=$(wait_window "Brindlemark v1.0")
kill -TERM "$APP_PID"
expect_exit 143
start_app
main=$(wait_window "Brindlemark v1.0")
click_at "$main" 508 156 menu           # "Extract WWW addresses": its file dialog
wait_window "Open" > /dev/null
kill -TERM "$APP_PID"
expect_exit 143
expect_previous_set
echo "window signals: ok"
