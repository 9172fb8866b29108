#!/bin/bash
# Files given to the program, as a file manager's "Open with" gives them:
# the first start runs "Count TIC" on them; a second start hands its files
# to the window of the same data directory (one file, several read as one
# source, a missing one named in a warning) and ends, or says that the
# data directory is busy while that window runs. A drop is answered before
# its run ends: the run is held where it puts its report in place while the
# drop helper waits for the answer.
source "$(dirname "$0")/lib.sh"
DROP=${XDND_DROP:?the drop helper, xdnd_drop}
SLOW=${BRINDLEMARK_SLOW_READ:?the read hook, slow_read}
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '0' > "$APP_DIR/setb.txt"
printf '0' > "$APP_DIR/setr.txt"
mkdir -p "$WORK/pages"
printf '<a href="http://a.example/">a</a>' > "$WORK/pages/a.htm"
printf 'http://b.example\r\n' > "$WORK/pages/b 2.txt"

# Another start in the same folder, with files; waits for it to end.
second_start() {
  (cd "$APP_DIR" && env PATH="$WORK/bin:$PATH" HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" QT_QPA_PLATFORM=xcb \
     "$BIN" "$@" >> "$WORK/second.log" 2>&1)
}

# The text of the box $1, copied with Ctrl+C as a message box allows. A box
# just mapped may not take keys yet: Ctrl+C again until the text comes.
box_text() {
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  text=""
  for i in $(seq 100); do
    [ $((i % 10)) -eq 1 ] && keys "$1" ctrl+c
    text=$(xclip -selection clipboard -o 2>/dev/null || true)
    [ -n "$text" ] && break
    sleep 0.1
  done
  printf '%s' "$text"
}

# The first start with a file, through the desktop entry's launcher, given
# by a name relative to the folder it starts in: the window shows in its
# settings folder and runs Count TIC on it.
LAUNCHER=$(cd "$(dirname "$0")/../../packaging" && pwd)/brindlemark-launch
mkdir -p "$WORK/config"
ln -s "$APP_DIR" "$WORK/config/brindlemark"
(cd "$WORK/pages" && exec env PATH="$WORK/bin:$PATH" HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" \
   XDG_CONFIG_HOME="$WORK/config" BRINDLEMARK="$BIN" QT_QPA_PLATFORM=xcb \
   sh "$LAUNCHER" a.htm > "$WORK/app.log" 2>&1) &
APP_PID=$!
main=$(wait_window "Brindlemark v1.0")
wait_launches 1
expect_last_launch xdg-open "$APP_DIR/out.html"
expect_bytes "$APP_DIR/outdata.txt" 'a.example\n'

# A second start with one file: the running window takes it, the second
# start ends at once and shows no window.
second_start "$WORK/pages/b 2.txt" || fail "second start: $(cat "$WORK/second.log")"
wait_launches 2
expect_bytes "$APP_DIR/outdata.txt" 'b.example\n'
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a second window"

# Several, in the order given, as one source.
second_start "$WORK/pages/b 2.txt" "$WORK/pages/a.htm" || fail "second start: $(cat "$WORK/second.log")"
wait_launches 3
expect_bytes "$APP_DIR/outdata.txt" 'b.example\na.example\n'

# A missing one: the running window names it, nothing changes.
before=$(files_state)
second_start "$WORK/pages/a.htm" "$WORK/pages/gone.htm" || fail "second start: $(cat "$WORK/second.log")"
box=$(wait_other_window "Brindlemark v1.0" "$main")
text=$(box_text "$box")
case "$text" in *"$WORK/pages/gone.htm"*"No such file or directory"*) ;; *) fail "box text: $text" ;; esac
keys "$box" Return
wait_no_window_beside() { for _ in $(seq 100); do [ "$(count_windows "Brindlemark v1.0")" -eq 1 ] && return 0; sleep 0.1; done; fail "the box stayed"; }
wait_no_window_beside
[ "$(files_state)" = "$before" ] || fail "the missing file changed the files: $(diff <(echo "$before") <(files_state))"
[ "$(wc -l < "$LAUNCHES")" -eq 3 ] || fail "the missing file opened something: $(cat "$LAUNCHES")"
kill -0 "$APP_PID" || fail "the program ended"

# Quit, and start again held where a run puts its report in place: the
# drop is answered while its run waits there.
click_at "$main" 20 10
xdotool key --delay 100 Up Return
wait_exit
: > "$LAUNCHES"
(cd "$APP_DIR" && exec env PATH="$WORK/bin:$PATH" HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" \
   QT_QPA_PLATFORM=xcb LD_PRELOAD="$SLOW" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
   BRINDLEMARK_HOLD_RENAME=1 BRINDLEMARK_HOLD_RENAME_TO=out.html \
   BRINDLEMARK_HOLD_NOTICE="$WORK/held" \
   "$BIN" > "$WORK/app.log" 2>&1) &
APP_PID=$!
main=$(wait_window "Brindlemark v1.0")
"$DROP" "$main" "$WORK/pages/a.htm" > "$WORK/drop.log" 2>&1 &
drop=$!
for _ in $(seq 100); do [ -e "$WORK/held" ] && break; sleep 0.1; done
[ -e "$WORK/held" ] || fail "the run did not reach its report"
wait "$drop" || fail "drop: $(cat "$WORK/drop.log")"
grep -qx dropped "$WORK/drop.log" || fail "drop: $(cat "$WORK/drop.log")"
[ -e "$WORK/held" ] && [ ! -s "$LAUNCHES" ] || fail "the run ended before the drop was answered"

# While that run goes on, a second start with files says that the data
# directory is busy, in its own box, and ends; nothing of it is run.
second_start "$WORK/pages/b 2.txt" &
second=$!
box=$(wait_other_window "Brindlemark v1.0" "$main")
text=$(box_text "$box")
case "$text" in *"another run is writing the files of this data directory"*"$APP_DIR"*) ;; *) fail "box text: $text" ;; esac
keys "$box" Return
wait "$second" || fail "second start: $(cat "$WORK/second.log")"

# A second drop meanwhile is refused at once.
"$DROP" "$main" "$WORK/pages/b 2.txt" > "$WORK/drop2.log" 2>&1 && fail "a drop during a run was taken"
grep -qx refused "$WORK/drop2.log" || fail "drop: $(cat "$WORK/drop2.log")"

rm -f "$WORK/held"
wait_launches 1
expect_last_launch xdg-open "$APP_DIR/out.html"
expect_bytes "$APP_DIR/outdata.txt" 'a.example\n'
echo "file arguments: ok"
