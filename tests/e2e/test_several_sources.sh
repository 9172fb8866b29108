#!/bin/bash
# Several files at once, as a person gives them: two chosen together in the
# dialog, then two dropped from a file manager (XDND, from a helper), read in
# the order given as one source; a drop with a missing file among them
# warns, names it and changes nothing.
source "$(dirname "$0")/lib.sh"
DROP=${XDND_DROP:?the drop helper, xdnd_drop}
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '0' > "$APP_DIR/setb.txt"
printf '0' > "$APP_DIR/setr.txt"
mkdir -p "$WORK/pages"
printf '<a href="http://a.example/">a</a>' > "$WORK/pages/a.htm"       # no line end
printf 'http://b.example\r\n' > "$WORK/pages/b 2.htm"
start_app
main=$(wait_window "Brindlemark v1.0")

# "Extract WWW addresses" of the right panel: both files, quoted, in the dialog.
click_at "$main" 508 156 menu
dialog=$(wait_window "Open")
type_text "$dialog" "\"$WORK/pages/a.htm\" \"$WORK/pages/b 2.htm\""
keys "$dialog" Return
wait_launches 1
expect_last_launch xdg-open "$APP_DIR/outdata.txt"
expect_bytes "$APP_DIR/outdata.txt" 'a.example\nb.example\n'

# Dropped from a file manager, the other way round: Count TIC on both.
"$DROP" "$main" "$WORK/pages/b 2.htm" "$WORK/pages/a.htm" > "$WORK/drop.log" || fail "drop: $(cat "$WORK/drop.log")"
wait_launches 2
expect_last_launch xdg-open "$APP_DIR/out.html"
expect_bytes "$APP_DIR/outdata.txt" 'b.example\na.example\n'
grep -q 'host=a.example' "$APP_DIR/out.html" || fail "out.html without a.example"

# A missing file among them: the warning names it, nothing is written or opened.
before=$(files_state)
"$DROP" "$main" "$WORK/pages/a.htm" "$WORK/pages/gone.htm" > "$WORK/drop.log" &
drop=$!
box=$(wait_other_window "Brindlemark v1.0" "$main")
# Its text, copied with Ctrl+C as a message box allows.
printf '' | xclip -selection clipboard >/dev/null 2>&1
keys "$box" ctrl+c
for _ in $(seq 50); do
  text=$(xclip -selection clipboard -o 2>/dev/null || true)
  case "$text" in *"$WORK/pages/gone.htm"*"No such file or directory"*) break ;; esac
  sleep 0.1
done
case "$text" in *"$WORK/pages/gone.htm"*"No such file or directory"*) ;; *) fail "box text: $text" ;; esac
keys "$box" Return
wait "$drop" || fail "drop: $(cat "$WORK/drop.log")"
[ "$(files_state)" = "$before" ] || fail "the refused drop changed the files"
[ "$(wc -l < "$LAUNCHES")" -eq 2 ] || fail "the refused drop opened something: $(cat "$LAUNCHES")"
kill -0 "$APP_PID" || fail "the program ended"
echo "several sources: ok"
