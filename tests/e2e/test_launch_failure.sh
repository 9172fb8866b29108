#!/bin/bash
# A program that cannot be started: one box in the interface language names
# it, the system's reason and what to install or set; nothing is launched and
# the program goes on. An xdg-open that starts and then fails says so too.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '1' > "$APP_DIR/setb.txt"
printf 'browser_program = no-such-browser\n' > "$APP_DIR/brindlemark.conf"

# The box's text, copied with Ctrl+C as a message box allows.
box_text() {
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  keys "$1" ctrl+c
  sleep 0.3
  xclip -selection clipboard -o 2>/dev/null || true
}

# Enter closes the box $1; the main window stays alone.
close_box() {
  keys "$1" Return
  for _ in $(seq 50); do [ "$(count_windows "Brindlemark v1.0")" -eq 1 ] && break; sleep 0.1; done
  [ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "the box did not close, or a second one came"
}

# The English window, and a browser program that does not exist.
start_app
main=$(wait_window "Brindlemark v1.0")
type_text "$main" "example.com"
click_at "$main" 508 44 menu           # "TIC from input field"
box=$(wait_other_window "Brindlemark v1.0" "$main")
text=$(box_text "$box")
case "$text" in
  *'Cannot start "no-such-browser"'*'No such file or directory'*browser_program*) ;;
  *) fail "box text: $text" ;;
esac
[ "$(count_windows "Brindlemark v1.0")" -eq 2 ] || fail "more than one box"
close_box "$box"
[ ! -s "$LAUNCHES" ] || fail "something was launched: $(cat "$LAUNCHES")"
# The window still answers.
click_at "$main" 35 10 menu            # "Russian"
expect_file "$APP_DIR/set.txt" "r"
kill -0 "$APP_PID" || fail "the program ended"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=""

# The Russian window with no opener at all: a PATH with none of the
# desktop's programs. Count TIC from the data file (Ctrl+T).
printf '0' > "$APP_DIR/setb.txt"
printf 'http://a.example/\n' > "$APP_DIR/indata.txt"
mkdir -p "$WORK/nothing"
APP_PATH="$WORK/nothing" start_app
main=$(wait_window "Brindlemark v1.0")
keys "$main" ctrl+t
box=$(wait_other_window "Brindlemark v1.0" "$main")
text=$(box_text "$box")
case "$text" in
  *'Не удалось запустить "xdg-open"'*'Нет такого файла или каталога'*xdg-utils*) ;;
  *) fail "box text: $text" ;;
esac
close_box "$box"
expect_file "$APP_DIR/outdata.txt" "a.example
"
kill -0 "$APP_PID" || fail "the program ended"
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=""

# An xdg-open that starts, stays as long as $WORK/hold exists (as one that
# runs the browser does), then ends with a failure status: the window goes on
# meanwhile, and the box comes when it ends, in the language shown then,
# naming the file.
mkdir -p "$WORK/failing"
cat > "$WORK/failing/xdg-open" <<STUB
#!/bin/sh
printf 'xdg-open\t%s\n' "\$1" >> "$LAUNCHES"
while [ -e "$WORK/hold" ]; do sleep 0.1; done
exit 4
STUB
chmod +x "$WORK/failing/xdg-open"
: > "$LAUNCHES"
touch "$WORK/hold"
APP_PATH="$WORK/failing:$PATH" start_app
main=$(wait_window "Brindlemark v1.0")
keys "$main" ctrl+i                    # open the data file
wait_launches 1
click_at "$main" 90 10 menu            # "English", while xdg-open runs
expect_file "$APP_DIR/set.txt" "e"
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a box came before xdg-open ended"
rm "$WORK/hold"
box=$(wait_other_window "Brindlemark v1.0" "$main")
text=$(box_text "$box")
case "$text" in
  *"Cannot open \"$APP_DIR/indata.txt\""*'xdg-open ended with status 4'*) ;;
  *) fail "box text: $text" ;;
esac
close_box "$box"
kill -0 "$APP_PID" || fail "the program ended"
echo "launch failure: ok"
