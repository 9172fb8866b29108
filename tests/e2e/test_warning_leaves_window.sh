#!/bin/bash
# A warning box has no owner window: while the empty-input warning is open,
# the main window still takes a click.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
start_app
main=$(wait_window "Brindlemark v1.0")
click_at "$main" 508 44 menu           # "TIC from input field", the field empty
box=$(wait_window "             Input, please, sever www-name !")
click_at "$main" 35 10 menu            # "Russian", the box still open
expect_file "$APP_DIR/set.txt" "r"
[ "$(count_windows "             Input, please, sever www-name !")" -eq 1 ] || fail "the box closed"
keys "$box" Return
wait_no_window "             Input, please, sever www-name !"
[ ! -s "$LAUNCHES" ] || fail "something was opened: $(cat "$LAUNCHES")"
echo "warning leaves the window: ok"
