#!/bin/bash
# Settings > "Data folder…" runs the first start's choice again: the dialog
# opens in the data directory and names the folder it shows; Cancel keeps
# the folder, a wrong name is refused, and indata.txt chosen in another
# folder makes that the data directory, now and at the next start. File >
# "Open data folder" opens it with the default handler. Both languages.
# With SCREENSHOTS=DIR, pictures of the new items.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '0' > "$APP_DIR/setb.txt"
printf '0' > "$APP_DIR/setr.txt"
mkdir -p "$WORK/other data"

# With SCREENSHOTS=DIR, a picture of the screen as DIR/$1.png.
screenshot() {
  [ -n "${SCREENSHOTS:-}" ] || return 0
  mkdir -p "$SCREENSHOTS"
  sleep 0.5
  import -window root "$SCREENSHOTS/$1.png" 2>/dev/null || true
}

start_app
main=$(wait_window "Brindlemark v1.0")

# The menus' places on the bar: "File"/"Файл", then "Settings"/"Настройки".
FILE_X=20
SETTINGS_X=60

# Opens the Settings menu and takes its last item, "Data folder…".
data_folder_item() {
  xdotool mousemove 0 0
  click_at "$main" "$SETTINGS_X" 10
  screenshot "settings-$1"
  xdotool key --delay 100 Up Return
}

# Cancel keeps the folder.
data_folder_item english
dialog=$(wait_window "Data folder: $APP_DIR")
screenshot "dialog-english"
keys "$dialog" Escape
wait_no_window "Data folder: .*"
expect_file "$APP_DIR/sett.txt" "$APP_DIR/"

# A wrong name is refused, the dialog comes again; then indata.txt in the
# other folder.
data_folder_item english
dialog=$(wait_window "Data folder: $APP_DIR")
type_text "$dialog" "$WORK/other data/notes.txt"
keys "$dialog" Return
box=$(wait_window "Choice wrong !  //   Выбор неправильный !")
keys "$box" Return
dialog=$(wait_window "Data folder: .*")
type_text "$dialog" "$WORK/other data/indata"
keys "$dialog" Return
wait_no_window "Data folder: .*"
expect_file "$APP_DIR/sett.txt" "$WORK/other data/"
expect_file "$WORK/other data/indata.txt" ""

# The data file's command and File > "Open data folder" (the item after
# "Input data file") now open the other folder's.
keys "$main" ctrl+i
wait_launches 1
expect_last_launch xdg-open "$WORK/other data/indata.txt"
xdotool mousemove 0 0
click_at "$main" "$FILE_X" 10
screenshot "file-english"
xdotool key --delay 100 Down Down Down Down Return
wait_launches 2
expect_last_launch xdg-open "$WORK/other data"

# In Russian: "Каталог данных…" opens in the data directory; Cancel keeps it.
click_at "$main" 35 10 menu   # the "Russian" button
expect_file "$APP_DIR/set.txt" "r"
SETTINGS_X=75
data_folder_item russian
dialog=$(wait_window "Каталог данных: $WORK/other data")
screenshot "dialog-russian"
keys "$dialog" Escape
wait_no_window "Каталог данных: .*"
expect_file "$APP_DIR/sett.txt" "$WORK/other data/"
xdotool mousemove 0 0
click_at "$main" "$FILE_X" 10
screenshot "file-russian"
xdotool key --delay 100 Down Down Down Down Return    # "Открыть каталог данных"
wait_launches 3
expect_last_launch xdg-open "$WORK/other data"

# The next start works in the other folder.
kill -TERM "$APP_PID"
wait_exit
printf 'http://a.example/\n' > "$WORK/other data/indata.txt"
start_app
main=$(wait_window "Brindlemark v1.0")
keys "$main" ctrl+t
wait_launches 4
expect_last_launch xdg-open "$WORK/other data/out.html"
echo "data folder: ok"
