#!/bin/bash
# brindlemark.exe under Wine: a long Count TIC run shows its progress window
# over the main window, in the interface language; Cancel, Escape and the
# close box's command (Alt+F4) stop the run: nothing is opened, the previous
# report, name list and staging file stay byte for byte, no partly written
# file is left, and the window takes commands again. Closing the main window
# meanwhile is refused. A read hook cannot slow a
# Windows program, so the source is long by its size (half a gigabyte).
# With SCREENSHOTS=DIR, pictures of the window in both languages are left there.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
APP_WIN=$(winpath "$APP_DIR")

# The source and what a cancelled run may have staged meanwhile.
free_kb=$(df -Pk "$APP_DIR" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -lt $((3 * 1024 * 1024)) ]; then
  echo "skipped: less than 3 GB free in $APP_DIR"
  exit 77
fi

printf '%s\\' "$APP_WIN" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '0' > "$APP_DIR/setb.txt"
printf '0' > "$APP_DIR/setr.txt"
# The files of a previous run, and copies to compare them with.
printf 'previous report\r\n' > "$APP_DIR/out.html"
printf 'previous.example\r\n' > "$APP_DIR/outdata.txt"
printf 'previous staging\r\n' > "$APP_DIR/o.txt"
mkdir "$WORK/kept"
cp "$APP_DIR/out.html" "$APP_DIR/outdata.txt" "$APP_DIR/o.txt" "$WORK/kept/"
{ yes 'some words of a page and a link to http://a.example/page in it' || true; } | head -c 512M > "$APP_DIR/indata.txt"

# The previous files as they were, and no file a run was writing.
expect_untouched() {
  local f
  for f in out.html outdata.txt o.txt; do
    cmp -s "$WORK/kept/$f" "$APP_DIR/$f" || fail "$f changed: $(head -c 80 "$APP_DIR/$f" | od -c | head -3)"
  done
  [ -z "$(find "$APP_DIR" -name '.brindlemark-*')" ] || fail "left: $(find "$APP_DIR" -name '.brindlemark-*')"
}

start_wine_display
start_app
main=$(wait_window "Brindlemark v1.0")

# Count TIC from the data file (Ctrl+T); the progress window titled $1 shows
# over the main window and is cancelled by $2: "click" on Cancel (after a
# request to close the main window with "close-main-then-click"), or keys.
# With a name in $3, a picture of it.
run_and_cancel() {
  keys "$main" ctrl+t
  progress=$(wait_window "$1")
  [ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a box beside the progress window"
  [ -z "$3" ] || screenshot root "$3"
  if [ "$2" = close-main-then-click ]; then
    wine "$WINE_BUILD/ask-to-close.exe" "Brindlemark v1.0" </dev/null >/dev/null 2>&1 || fail "no main window to close"
  fi
  if [ "${2%click}" != "$2" ]; then
    eval "$(xdotool getwindowgeometry --shell "$progress")"
    xdotool mousemove --sync $((X + WIDTH - 50)) $((Y + HEIGHT - 22)) click 1
  else
    keys "$progress" "$2"
  fi
  wait_no_window "$1"
  expect_untouched
}

# A request to close the main window during a run is left unanswered.
run_and_cancel "Count TIC" close-main-then-click progress-english
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "the main window closed during the run"
# The window takes commands again: "Russian".
click_at "$main" 35 10 menu
expect_file "$APP_DIR/set.txt" "r"
run_and_cancel "Определить ТИЦ" Escape progress-russian
run_and_cancel "Определить ТИЦ" alt+F4 ""    # the close box's command
rm -f "$APP_DIR/indata.txt"

# A lookup from the input field is the first and only launch: neither run
# opened anything.
click_at "$main" 300 44 menu
type_text "$main" "www.example.ru"
keys "$main" ctrl+a
wait_launches 1
expect_last_launch xdg-open "http://yaca.yandex.ru/yca/cy/ch/www.example.ru"

menu_keys "$main" Down Up Return    # "Выход"
wait_exit
echo "windows progress: ok"
