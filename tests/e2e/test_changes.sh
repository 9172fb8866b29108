#!/bin/bash
# "Changes since the previous report" from the File menu, in each language:
# two runs of the data file a while apart, then the menu item opens the runs
# dialog, the latest run chosen against the one before it; OK writes
# changes.html and opens it through the launch stand-in, with the new and the
# gone hosts. After a run of a chosen file the dialog lists it too, chosen
# against the data file's run; Escape writes and opens nothing.
# BRINDLEMARK_SHOTS=DIR keeps a picture of the dialog in each language.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'r' > "$APP_DIR/set.txt"
printf 'http://gone.example/ http://kept.example/\r\n' > "$APP_DIR/indata.txt"
start_app
main=$(wait_window "Brindlemark v1.0")

# File > the ninth item: "Изменения с прошлого отчёта" / "Changes since the
# previous report".
changes_from_menu() {
  xdotool mousemove 0 0
  click_at "$main" 15 -10 menu
  for _ in $(seq 9); do xdotool key Down; sleep 0.1; done
  xdotool key Return
}

n=0
for language in russian english; do
  rm -f "$APP_DIR/changes.html"
  printf 'http://gone.example/ http://kept.example/\r\n' > "$APP_DIR/indata.txt"
  keys "$main" ctrl+t; n=$((n + 1)); wait_launches $n
  printf 'http://kept.example/ http://new.example/\r\n' > "$APP_DIR/indata.txt"
  keys "$main" ctrl+t; n=$((n + 1)); wait_launches $n
  changes_from_menu
  if [ $language = russian ]; then caption='Изменения между двумя прогонами'; else caption='Changes between two runs'; fi
  dialog=$(wait_window "$caption")
  if [ -n "${BRINDLEMARK_SHOTS:-}" ]; then sleep 0.5; import -window root "$BRINDLEMARK_SHOTS/runs-dialog-$language.png"; fi
  keys "$dialog" Return
  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "$APP_DIR/changes.html"
  grep -q 'charset=utf-8' "$APP_DIR/changes.html" || fail "changes.html: no character set"
  grep -q 'host=new.example' "$APP_DIR/changes.html" || fail "changes.html: no row of new.example"
  grep -q 'host=gone.example' "$APP_DIR/changes.html" || fail "changes.html: no row of gone.example"
  ! grep -q 'host=kept.example' "$APP_DIR/changes.html" || fail "changes.html: a row of kept.example"
  if [ $language = russian ]; then title='Изменения с прошлого отчёта'; else title='Changes since the previous report'; fi
  grep -q "<TITLE>$title" "$APP_DIR/changes.html" || fail "changes.html: not in $language"

  # A chosen file, run once: the dialog lists it; Escape leaves everything.
  source=$WORK/source-$language.html
  printf '<a href="http://chosen.example/x">x</a>\n' > "$source"
  keys "$main" ctrl+z
  dialog=$(wait_window "Open")
  type_text "$dialog" "$source"; keys "$dialog" Return
  n=$((n + 1)); wait_launches $n
  before=$(md5sum < "$APP_DIR/changes.html")
  changes_from_menu
  dialog=$(wait_window "$caption")
  keys "$dialog" Escape
  wait_no_window "$caption"
  sleep 0.5
  wait_launches $n
  [ "$(md5sum < "$APP_DIR/changes.html")" = "$before" ] || fail "changes.html written without an earlier run"

  click_at "$main" 90 10 menu   # "English"
done
kill -0 "$APP_PID" || fail "the program ended"
echo "changes: ok"
