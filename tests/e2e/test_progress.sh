#!/bin/bash
# A long run shows its progress window over the main window, which goes on
# painting; Cancel stops the run, nothing is opened or shown, and the
# previous report and name list stay as they were. The source
# is made slow to read (slow_read, preloaded), so that the run lasts long
# enough whatever the machine.
source "$(dirname "$0")/lib.sh"
: "${BRINDLEMARK_SLOW_READ:?the path of the slow_read library}"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
# The files of a previous run.
printf 'previous report\n' > "$APP_DIR/out.html"
printf 'previous.example\n' > "$APP_DIR/outdata.txt"
printf 'previous staging\n' > "$APP_DIR/o.txt"
{ yes 'some words of a page and a link to http://a.example/page in it' || true; } | head -c 64M > "$APP_DIR/indata.txt"

# Started with the data file slow to read.
# (Under AddressSanitizer its runtime would insist on coming first.)
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  LD_PRELOAD="$BRINDLEMARK_SLOW_READ" BRINDLEMARK_SLOW_FILE="$APP_DIR/indata.txt" start_app
main=$(wait_window "Brindlemark v1.0")
keys "$main" ctrl+t                    # Count TIC from the data file
progress=$(wait_window "Count TIC")
# Over the main window, in the interface language.
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a box beside the progress window"
if [ -n "${BRINDLEMARK_SCREENS:-}" ]; then
  sleep 1
  import -window root "$BRINDLEMARK_SCREENS/progress-en.png"
fi
eval "$(xdotool getwindowgeometry --shell "$progress")"
xdotool mousemove --sync $((X + WIDTH - 50)) $((Y + HEIGHT - 22)) click 1    # Cancel
wait_no_window "Count TIC"
sleep 1
[ ! -s "$LAUNCHES" ] || fail "something was opened: $(cat "$LAUNCHES")"
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a box after Cancel"
expect_bytes "$APP_DIR/out.html" 'previous report\n'
expect_bytes "$APP_DIR/outdata.txt" 'previous.example\n'
expect_bytes "$APP_DIR/o.txt" 'previous staging\n'
[ -z "$(find "$APP_DIR" -newer "$APP_DIR/indata.txt" -type f ! -name 'set*.txt')" ] ||
  fail "new files left: $(find "$APP_DIR" -newer "$APP_DIR/indata.txt" -type f)"
# The window takes commands again.
click_at "$main" 35 10 menu            # "Russian"
expect_file "$APP_DIR/set.txt" "r"

# The Russian window, for its texts.
keys "$main" ctrl+t
progress=$(wait_window "Определить ТИЦ")
if [ -n "${BRINDLEMARK_SCREENS:-}" ]; then
  sleep 1
  import -window root "$BRINDLEMARK_SCREENS/progress-ru.png"
fi
keys "$progress" Escape                # as Cancel
wait_no_window "Определить ТИЦ"
sleep 1
[ ! -s "$LAUNCHES" ] || fail "something was opened: $(cat "$LAUNCHES")"
expect_bytes "$APP_DIR/out.html" 'previous report\n'
kill -0 "$APP_PID" || fail "the program ended"
echo "progress: ok"
