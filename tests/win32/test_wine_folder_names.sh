#!/bin/bash
# brindlemark.exe started in a working folder whose name no ANSI code page
# spells (Cyrillic, Greek and CJK letters), under the Western code page
# 1252: the first start keeps its settings in that folder, the next start
# reads them back without a warning, and Count TIC writes its files and
# opens the report.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
# The C locale: code page 1252 under Wine, file names in UTF-8.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
APP_WIN=$(winpath "$APP_DIR")
FOLDER="$WORK/Данные Δεδομένα 数据"
mkdir -p "$FOLDER"

start_in_folder() {
  (cd "$FOLDER" && exec env PATH="$WORK/bin:$PATH" BRINDLEMARK_LAUNCHES="$(winpath "$LAUNCHES")" \
     wine "$BIN" </dev/null > "$WORK/app.log" 2>&1) &
  APP_PID=$!
}

start_wine_display

# The first start: the data file chosen in the dialog, the settings kept in
# the working folder.
start_in_folder
choose_data_file_at_first_start "$APP_WIN\\indata"
expect_file "$FOLDER/sett.txt" "$APP_WIN\\"
expect_file "$FOLDER/setb.txt" "0"
expect_file "$FOLDER/setr.txt" "0"
expect_file "$APP_DIR/indata.txt" ""
menu_keys "$main" Down Up Return   # "Выход"
wait_exit

# The next start finds them: no first start, no warning box before the
# window, and a run writes its files.
printf 'see http://a.ru/\r\n' > "$APP_DIR/indata.txt"
start_in_folder
main=$(wait_window "Brindlemark v1.0")
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a box beside the window"
keys "$main" ctrl+t
wait_launches 1
expect_last_launch xdg-open "file://$APP_DIR/out.html"
expect_bytes "$APP_DIR/outdata.txt" 'a.ru\r\n'
click_at "$main" 90 10 menu   # the "English" button
expect_file "$FOLDER/set.txt" "e"
menu_keys "$main" Down Up Return
wait_exit
echo "windows folder names: ok"
