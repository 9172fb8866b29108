# Steps of the tests that drive brindlemark.exe's window under Wine. Source
# after ../e2e/lib.sh and wine_lib.sh.

# Wine, not Qt: under the test's own X server, with the stand-ins on PATH
# and iexplore.exe recording into the same file as the others.
# With APP_LANG set, Wine's LANG (the user's interface language) for the program only.
start_app() {
  (cd "$APP_DIR" && exec env ${APP_LANG:+LANG=$APP_LANG} PATH="$WORK/bin:$PATH" \
     BRINDLEMARK_LAUNCHES="$(winpath "$LAUNCHES")" wine "$BIN" "$@" </dev/null > "$WORK/app.log" 2>&1) &
  APP_PID=$!
}

# 30 s to wait for a window: a Wine program's first window can take long on
# a busy machine (Wine starts its desktop process first).
WINDOW_WAIT_TENTHS=300

# With SCREENSHOTS=DIR, a picture of the window $1 (or "root") as DIR/$2.png.
screenshot() {
  [ -n "${SCREENSHOTS:-}" ] || return 0
  mkdir -p "$SCREENSHOTS"
  xdotool mousemove 0 0   # no tooltip over the picture
  sleep 0.5
  import -window "$1" "$SCREENSHOTS/$2.png" 2>/dev/null || true
}

# Opens a menu of the bar with F10 and walks it with keys ($2...).
menu_keys() {
  local id=$1; shift
  keys "$id" F10
  sleep 0.3
  xdotool key --delay 150 "$@"
}

# Starts Wine's server under this test's X server: Wine's desktop process,
# started with the first window, keeps the display it was started with, and
# a server warmed up without one would show no window here.
start_wine_display() {
  start_x
  wine_stop
  wine_start
  # Only ASCII is typed here: a US layout alone, so that xdotool never takes
  # ':' from the Russian group (Shift+6 there, '^' in the US group).
  setxkbmap -layout us 2>/dev/null || true
}

# A program started before, its window up in `main`: the data directory is
# the program's folder, the interface language $1 (r or e), repeated names
# kept.
start_settled_app() {
  printf '%s\\' "$(winpath "$APP_DIR")" > "$APP_DIR/sett.txt"
  printf '%s' "$1" > "$APP_DIR/set.txt"
  printf '0' > "$APP_DIR/setb.txt"
  start_wine_display
  start_app
  main=$(wait_window "Brindlemark v1.0")
}

# The first start as a person goes through it: the box, then the data file's
# path ($1, a Windows path; the dialog adds the extension) typed into the
# dialog; `main` is then the main window.
choose_data_file_at_first_start() {
  local box dialog
  box=$(wait_window "$FIRST_START")
  keys "$box" Return
  dialog=$(wait_window "$DATA_DIALOG")
  type_text "$dialog" "$1"
  keys "$dialog" Return
  main=$(wait_window "Brindlemark v1.0")
}
