#!/bin/bash
# brindlemark.exe under Wine: the runs dialog of File > "Changes since the
# previous report" after three runs of the data file. In Russian, a pair
# other than the one preselected, chosen with the keys alone (the focus
# starts on the first list), and OK: changes.html of that pair, opened
# through the shell; then Cancel. In English, Enter takes the latest run
# against the one before it; then Escape. Cancel and Escape write and open
# nothing, and the window takes the next command.
# With SCREENSHOTS=DIR, pictures of the dialog in both languages are left there.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
start_settled_app r

n=0
count_tic() {
  printf '%s\r\n' "$1" > "$APP_DIR/indata.txt"
  keys "$main" ctrl+t
  n=$((n + 1)); wait_launches $n
}
# File > the item above Exit.
open_runs_dialog() {
  menu_keys "$main" Down Up Up Return
  dialog=$(wait_window "$caption")
}
# Cancel or Escape ($@, the keys): the dialog closes, the files stay as they
# were, nothing is opened, and Count TIC works after it.
expect_nothing_from() {
  local before
  before=$(files_state)
  open_runs_dialog
  keys "$dialog" "$@"
  wait_no_window "$caption"
  sleep 1
  [ "$(files_state)" = "$before" ] || fail "$caption, $*: the files changed"
  [ "$(wc -l < "$LAUNCHES")" -eq $n ] || fail "$caption, $*: something was opened: $(tail -n1 "$LAUNCHES")"
  count_tic "http://e.example/"
}
# changes.html opened, with rows of the hosts $1 (the new and the gone
# among a-e.example) and of none of the others.
expect_changes() {
  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "file://$APP_DIR/changes.html"
  for host in a b c d e; do
    if [[ " $1 " == *" $host "* ]]; then
      grep -q "host=$host.example" "$APP_DIR/changes.html" || fail "$caption: no row of $host.example"
    else
      ! grep -q "host=$host.example" "$APP_DIR/changes.html" || fail "$caption: a row of $host.example"
    fi
  done
}

count_tic "http://a.example/ http://b.example/"
count_tic "http://b.example/ http://c.example/"
count_tic "http://c.example/ http://d.example/"

# Russian. The lists, newest first: the second run (Down in the first list)
# against the first (Tab, Down from the preselected second run).
caption='Изменения между двумя прогонами'
open_runs_dialog
screenshot "$dialog" runs-dialog-russian
keys "$dialog" Down Tab Down Return
wait_no_window "$caption"
expect_changes "c a"
grep -q '<TITLE>Изменения с прошлого отчёта' "$APP_DIR/changes.html" || fail "changes.html is not in Russian"
grep -q 'Прогон 2 .*в сравнении с прогоном 1 ' "$APP_DIR/changes.html" || fail "changes.html: not run 2 against run 1"
# Cancel, the button after the second list and OK.
expect_nothing_from Tab Tab Tab space

click_at "$main" 90 10 menu   # the "English" button
expect_file "$APP_DIR/set.txt" "e"

# English. Enter: the latest run (the fourth, after the Cancel: e.example
# alone) against the one before it (c and d).
caption='Changes between two runs'
open_runs_dialog
screenshot "$dialog" runs-dialog-english
keys "$dialog" Return
wait_no_window "$caption"
expect_changes "e c d"
grep -q '<TITLE>Changes since the previous report' "$APP_DIR/changes.html" || fail "changes.html is not in English"
grep -q 'Run 4 .*against run 3 ' "$APP_DIR/changes.html" || fail "changes.html: not run 4 against run 3"
expect_nothing_from Escape

kill -0 "$APP_PID" || fail "the program ended"
echo PASS
