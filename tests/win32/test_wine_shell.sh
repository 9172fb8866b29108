#!/bin/bash
# brindlemark.exe under Wine where the user's files are: the first start in
# the desktop's language (the user's interface language, from Wine's LANG);
# files given on the command line (the first start runs Count TIC on them; a
# second start hands one, several, or a missing one to the running window);
# "Data folder…"
# cancelled, then choosing another folder; "Open data folder" through the
# shell.
# With SCREENSHOTS=DIR, pictures of the new menu items in both languages.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
APP_WIN=$(winpath "$APP_DIR")

write_settings() {
  printf '%s\\' "$APP_WIN" > "$APP_DIR/sett.txt"
  printf '0' > "$APP_DIR/setb.txt"
  printf '0' > "$APP_DIR/setr.txt"
}

# Another start in the same folder, with files; waits for it to end.
second_start() {
  (cd "$APP_DIR" && env PATH="$WORK/bin:$PATH" BRINDLEMARK_LAUNCHES="$(winpath "$LAUNCHES")" \
     wine "$BIN" "$@" </dev/null >> "$WORK/second.log" 2>&1)
}

wait_one_window() {
  for _ in $(seq 100); do [ "$(count_windows "Brindlemark v1.0")" -eq 1 ] && return 0; sleep 0.1; done
  fail "a box stayed beside the window"
}

start_wine_display
write_settings

# The first start's language, by the desktop's: Russian only on a Russian one.
while read -r lang want; do
  rm -f "$APP_DIR/set.txt"
  APP_LANG=$lang start_app
  main=$(wait_window "Brindlemark v1.0")
  expect_file "$APP_DIR/set.txt" "$want"
  menu_keys "$main" Down Up Return   # Exit
  wait_exit
done <<'TABLE'
ru_RU.UTF-8 r
en_US.UTF-8 e
de_DE.UTF-8 e
C.UTF-8 e
TABLE

mkdir -p "$WORK/pages"
printf 'http://a.ru/' > "$WORK/pages/a.htm"
printf 'http://b.ru/\r\n' > "$WORK/pages/b 2.txt"
A_WIN=$(winpath "$WORK/pages/a.htm")
B_WIN=$(winpath "$WORK/pages/b 2.txt")

# The first start with a file: the window runs Count TIC on it.
start_app "$A_WIN"
main=$(wait_window "Brindlemark v1.0")
wait_launches 1
expect_last_launch xdg-open "file://$APP_DIR/out.html"
expect_bytes "$APP_DIR/outdata.txt" 'a.ru\r\n'

# A second start with one file, then two: the running window takes them.
second_start "$B_WIN" || fail "second start: $(cat "$WORK/second.log")"
wait_launches 2
expect_bytes "$APP_DIR/outdata.txt" 'b.ru\r\n'
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a second window"
second_start "$B_WIN" "$A_WIN" || fail "second start: $(cat "$WORK/second.log")"
wait_launches 3
expect_bytes "$APP_DIR/outdata.txt" 'b.ru\r\na.ru\r\n'

# A missing one: the running window warns (Wine's boxes give their text to
# no clipboard; the unit tests read it), nothing changes.
before=$(files_state)
second_start "$A_WIN" "$(winpath "$WORK/pages/gone.htm")" || fail "second start: $(cat "$WORK/second.log")"
box=$(wait_other_window "Brindlemark v1.0" "$main")
keys "$box" Return
wait_one_window
[ "$(files_state)" = "$before" ] || fail "the missing file changed the files"
[ "$(wc -l < "$LAUNCHES")" -eq 3 ] || fail "the missing file opened something: $(cat "$LAUNCHES")"

# "Open data folder" (File, the item after "Input data file"): the shell
# opens the folder in Wine's file manager, a window titled with its name.
menu_keys "$main" Down Down Down Down Return
wait_window "app" > /dev/null
wine "$WINE_BUILD/ask-to-close.exe" app </dev/null >/dev/null 2>&1 || fail "could not close the folder's window"
wait_no_window "app"
: > "$LAUNCHES"

# "Data folder…" (Settings, the last item): Cancel keeps the folder; a
# choice in another folder makes that the data directory.
mkdir -p "$WORK/other"
menu_keys "$main" Right Down Up Return
dialog=$(wait_window "Data folder: .*")
screenshot root data-folder-dialog
keys "$dialog" Escape
wait_no_window "Data folder: .*"
expect_file "$APP_DIR/sett.txt" "$APP_WIN\\"
menu_keys "$main" Right Down Up Return
dialog=$(wait_window "Data folder: $(printf '%s' "$APP_WIN" | sed 's/\\/\\\\/g')")
type_text "$dialog" "$(winpath "$WORK/other")\\indata"
keys "$dialog" Return
expect_file "$APP_DIR/sett.txt" "$(winpath "$WORK/other")\\"
expect_file "$WORK/other/indata.txt" ""

# The new items, for the pictures: English, then Russian.
if [ -n "${SCREENSHOTS:-}" ]; then
  menu_keys "$main" Return
  sleep 0.5
  screenshot root menu-file-english
  xdotool key Escape Escape
  menu_keys "$main" Right Return
  sleep 0.5
  screenshot root menu-settings-english
  xdotool key Escape Escape
  click_at "$main" 35 10 menu   # Russian
  menu_keys "$main" Return
  sleep 0.5
  screenshot root menu-file-russian
  xdotool key Escape Escape
  menu_keys "$main" Right Return
  sleep 0.5
  screenshot root menu-settings-russian
  xdotool key Escape Escape
fi

menu_keys "$main" Down Up Return   # Exit
wait_exit
echo "windows shell: ok"
