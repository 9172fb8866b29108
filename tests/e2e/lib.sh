# Shared steps of the end-to-end tests: an X server of their own (Xvfb), stub
# programs in the place of xdg-open and the browser that record what they
# were asked to open, and xdotool to press keys and click.
set -euo pipefail

BIN=${1:?usage: $0 path/to/brindlemark}
WORK=$(mktemp -d /tmp/brindlemark-e2e.XXXXXX)
APP_DIR=$WORK/app          # the program's working folder and data directory
LAUNCHES=$WORK/launches    # one line per launch: "program<TAB>argument"
mkdir -p "$APP_DIR" "$WORK/bin" "$WORK/home"
XVFB_PID=""
APP_PID=""

cleanup() {
  if [ -n "$APP_PID" ]; then
    kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ "${KEEP_E2E:-}" = "" ]; then rm -rf "$WORK"; else echo "kept $WORK" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$WORK/app.log" ] && sed 's/^/  app: /' "$WORK/app.log" >&2
  exit 1
}

for stub in xdg-open x-www-browser; do
  cat > "$WORK/bin/$stub" <<STUB
#!/bin/sh
printf '%s\t%s\n' "$stub" "\$1" >> "$LAUNCHES"
STUB
  chmod +x "$WORK/bin/$stub"
done
: > "$LAUNCHES"

start_x() {
  exec 5> "$WORK/display"
  # -noreset: without it the server resets each time its last client leaves
  # (every short xdotool call is one), and a program connecting meanwhile fails.
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset > "$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec 5>&-
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  [ -s "$WORK/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$WORK/display")"
  # A layout that holds both alphabets, so that typed Cyrillic letters map to
  # keys of their own instead of remapping one spare key per letter.
  setxkbmap -layout us,ru 2>/dev/null || true
}

# The desktop's language is $APP_LANG (LANG; default C.UTF-8), with LC_ALL
# ($APP_LC_ALL) and LC_MESSAGES unset.
start_app() {
  (cd "$APP_DIR" && exec env -u LC_ALL -u LC_MESSAGES ${APP_LC_ALL:+LC_ALL=$APP_LC_ALL} LANG="${APP_LANG:-C.UTF-8}" \
     PATH="${APP_PATH:-$WORK/bin:$PATH}" HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" \
     QT_QPA_PLATFORM=xcb "$BIN" > "$WORK/app.log" 2>&1) &
  APP_PID=$!
}

# Waits for a visible window whose title is exactly $1; prints its id.
# WINDOW_WAIT_TENTHS: how long to wait, in tenths of a second.
wait_window() {
  local id=""
  for _ in $(seq "${WINDOW_WAIT_TENTHS:-100}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  fail "no window titled '$1'"
}

# Waits for a second visible window titled $1 beside the window $2 (a box
# captioned with the program's title over its main window); prints its id.
wait_other_window() {
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
      [ "$id" != "$2" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  fail "no second window titled '$1'"
}

# The number of visible windows titled $1.
count_windows() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}

wait_no_window() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window '$1' did not close"
}

# Keys to the window $1 (focused first).
keys() {
  local id=$1; shift
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.2
  xdotool key --delay 60 "$@"
}

type_text() {
  local id=$1; shift
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool type --delay 20 "$1"
}

# Clicks at client coordinates ($2, $3) of window $1, below its menu bar
# when $4 is "menu".
click_at() {
  local id=$1 x=$2 y=$3 below=${4:-}
  eval "$(xdotool getwindowgeometry --shell "$id")"
  local top=$Y
  if [ "$below" = menu ]; then top=$((Y + HEIGHT - 241)); fi
  xdotool mousemove --sync $((X + x)) $((top + y)) click 1
  sleep 0.2
}

# Waits until the launch record has $1 lines.
wait_launches() {
  for _ in $(seq 100); do
    [ "$(wc -l < "$LAUNCHES")" -ge "$1" ] && { sleep 0.3; break; }
    sleep 0.1
  done
  [ "$(wc -l < "$LAUNCHES")" -eq "$1" ] || fail "expected $1 launches, got: $(cat "$LAUNCHES")"
}

# Waits (up to 10 s) until the file holds exactly $2: the program may still be
# writing it when the test looks.
expect_file() {
  local path=$1 want=$2
  for _ in $(seq 100); do
    [ -f "$path" ] && [ "$(cat "$path"; printf x)" = "${want}x" ] && return 0
    sleep 0.1
  done
  [ -f "$path" ] || fail "missing $path"
  fail "$path holds '$(cat "$path")', want '$want'"
}

# The file's bytes against a text with backslash escapes ('a\nb\n', '\xDF').
expect_bytes() {
  local path=$1
  [ -f "$path" ] || fail "missing $path"
  printf "%b" "$2" > "$WORK/expected"
  cmp -s "$path" "$WORK/expected" || fail "$path holds '$(od -c "$path" | head -5)'"
}

expect_last_launch() {
  local want
  want=$(printf '%s\t%s' "$1" "$2")
  [ "$(tail -n1 "$LAUNCHES")" = "$want" ] || fail "last launch '$(tail -n1 "$LAUNCHES")', want '$want'"
}

# The working folder's files: names, sizes, times and contents.
files_state() {
  (cd "$APP_DIR" && ls -lR --time-style=full-iso && find . -type f -print0 | sort -z | xargs -0 md5sum --)
}

# After a cancelled file dialog: the dialog closed, the files as they were
# ($1, from files_state), still $2 launches, and the program still running.
expect_cancelled() {
  wait_no_window "Open"
  sleep 1
  [ "$(files_state)" = "$1" ] || fail "the cancel changed the files: $(files_state)"
  [ "$(wc -l < "$LAUNCHES")" -eq "$2" ] || fail "the cancel opened something: $(cat "$LAUNCHES")"
  kill -0 "$APP_PID" || fail "the program ended"
}

# The caption of the first start's request, and the title of its dialog,
# which names the folder it shows (a pattern).
FIRST_START="Adjustment of the program at the first start / Настройка программы при первом запуске"
DATA_DIALOG="(Data folder|Каталог данных): .*"

# A first start left with Escape in its dialog: the program ends and keeps
# no data directory.
leave_first_start() {
  start_app
  local box dialog f
  box=$(wait_window "$FIRST_START")
  keys "$box" Return
  dialog=$(wait_window "$DATA_DIALOG")
  keys "$dialog" Escape
  wait_exit
  for f in sett.txt setb.txt setr.txt indata.txt; do [ ! -e "$APP_DIR/$f" ] || fail "$f was written"; done
}

wait_exit() {
  for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || { APP_PID=""; return 0; }; sleep 0.1; done
  fail "the program did not end"
}
