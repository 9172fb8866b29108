#!/bin/bash
# A browser program that cannot be started: the message names it and the
# system's reason, over the main window, and the program goes on.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '1' > "$APP_DIR/setb.txt"
printf 'browser_program = no-such-browser\n' > "$APP_DIR/brindlemark.conf"
start_app
main=$(wait_window "Brindlemark v1.0")
type_text "$main" "example.com"
click_at "$main" 508 44 menu           # "TIC from input field"
box=$(wait_window "no-such-browser")
keys "$box" Return
wait_no_window "no-such-browser"
[ ! -s "$LAUNCHES" ] || fail "something was launched: $(cat "$LAUNCHES")"
# The window still answers.
click_at "$main" 90 10 menu            # "English"
expect_file "$APP_DIR/set.txt" "e"
kill -0 "$APP_PID" || fail "the program ended"
echo "launch failure: ok"
