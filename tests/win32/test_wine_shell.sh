#!/bin/bash
# brindlemark.exe under Wine where the user's files are: the first start in
# the desktop's language (the user's interface language, from Wine's LANG);
# files given on the command line (the first start runs Count TIC on them; a
# second start hands one, several, or a missing one to the running window,
# or says that the data directory is busy while it runs); a drop from an X
# file manager answered while its run still goes on (its progress window
# shows); "Data folder…" cancelled, then choosing another folder; "Open
# data folder" through the shell.
# With SCREENSHOTS=DIR, pictures of the new menu items in both languages.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR [XDND_DROP]}
DROP=${3:-}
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

# The text of the box $1, copied with Ctrl+C as a Windows box allows.
box_text() {
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  keys "$1" ctrl+c
  local text=""
  for _ in $(seq 50); do
    text=$(xclip -selection clipboard -o 2>/dev/null | tr -d '\r' || true)
    [ -n "$text" ] && break
    sleep 0.1
  done
  printf '%s' "$text"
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

# A missing one: the running window names it, nothing changes.
before=$(files_state)
second_start "$A_WIN" "$(winpath "$WORK/pages/gone.htm")" || fail "second start: $(cat "$WORK/second.log")"
box=$(wait_other_window "Brindlemark v1.0" "$main")
text=$(box_text "$box")
case "$text" in *'pages\gone.htm'*) ;; *) fail "box text: $text" ;; esac
keys "$box" Return
wait_one_window
[ "$(files_state)" = "$before" ] || fail "the missing file changed the files"
[ "$(wc -l < "$LAUNCHES")" -eq 3 ] || fail "the missing file opened something: $(cat "$LAUNCHES")"

# "Open data folder" (File, the item after "Input data file"): the folder
# goes to the shell.
menu_keys "$main" Down Down Down Down Return
wait_launches 4
case "$(tail -n1 "$LAUNCHES")" in *"$APP_DIR"*) ;; *) fail "opened: $(tail -n1 "$LAUNCHES")" ;; esac
: > "$LAUNCHES"

# A long run (its progress window shows): a drop from an X file manager is
# answered before the run ends, and a second start says the data directory
# is busy.
free_kb=$(df -Pk "$WORK" | awk 'NR == 2 { print $4 }')
if [ "$free_kb" -gt $((2 * 1024 * 1024)) ]; then
  { yes 'some words and a link to http://c.ru/page in them' || true; } | head -c 256M > "$WORK/pages/big.txt"
  if [ -n "$DROP" ] && [ -x "$DROP" ]; then
    "$DROP" "$main" "$WORK/pages/big.txt" > "$WORK/drop.log" 2>&1 &
    drop=$!
    progress=$(wait_window "Count TIC")
    wait "$drop" || fail "drop: $(cat "$WORK/drop.log")"
    grep -qx dropped "$WORK/drop.log" || fail "drop: $(cat "$WORK/drop.log")"
    [ "$(count_windows "Count TIC")" -eq 1 ] || fail "the run ended before the drop was answered"
  else
    wine "$WINE_BUILD/drop-files.exe" "Brindlemark v1.0" "$(winpath "$WORK/pages/big.txt")" </dev/null >/dev/null 2>&1 ||
      fail "could not drop the file"
    progress=$(wait_window "Count TIC")
  fi
  second_start "$B_WIN" &
  second=$!
  busy=""
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name "^Brindlemark v1.0\$" 2>/dev/null); do
      [ "$id" != "$main" ] && busy=$id
    done
    [ -n "$busy" ] && break
    sleep 0.1
  done
  [ -n "$busy" ] || fail "no busy box"
  text=$(box_text "$busy")
  case "$text" in *"another run is writing the files of this data directory"*) ;; *) fail "box text: $text" ;; esac
  keys "$busy" Return
  wait "$second" || fail "second start: $(cat "$WORK/second.log")"
  keys "$progress" Escape
  wait_no_window "Count TIC"
  rm -f "$WORK/pages/big.txt"
  [ ! -s "$LAUNCHES" ] || fail "a cancelled run opened: $(cat "$LAUNCHES")"
fi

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
