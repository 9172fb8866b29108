#!/bin/bash
# brindlemark.exe under Wine, in an X server of its own, driven with
# xdotool: the first start (left once, then box, dialog, indata.txt), the
# Russian and the English window, Count TIC from the data file opening
# out.html through the shell, a chosen file's dialog cancelled, two files
# dropped on the window, an About
# box, and a lookup through the "iexplore.exe" setting. The shell's launches
# reach the stand-in xdg-open of lib.sh (through Wine's winebrowser),
# "iexplore.exe" the stand-in that the prefix holds.
# With SCREENSHOTS=DIR, pictures of both languages are left there.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
APP_WIN=$(winpath "$APP_DIR")

start_wine_display

# Escape in the first start's dialog ends the program and keeps no data
# directory. A Russian desktop: the first start is in Russian.
APP_LANG=ru_RU.UTF-8 leave_first_start

# The next start asks again; a Russian desktop's first start is in Russian.
APP_LANG=ru_RU.UTF-8 start_app
# The dialog opens in the folder it showed last (the prefix remembers it):
# the path typed in full, the name without its extension.
choose_data_file_at_first_start "$APP_WIN\\indata"

expect_file "$APP_DIR/sett.txt" "$APP_WIN\\"
expect_file "$APP_DIR/set.txt" "r"
expect_file "$APP_DIR/setb.txt" "0"
expect_file "$APP_DIR/setr.txt" "0"
expect_file "$APP_DIR/indata.txt" ""
screenshot "$main" russian

click_at "$main" 90 10 menu   # the "English" button
expect_file "$APP_DIR/set.txt" "e"
screenshot "$main" english

# Count TIC (Ctrl+T) on the data file: the files, and out.html to the shell.
printf 'see http://a.ru/ and http://b.ru\r\nhttp://a.ru\r\n' > "$APP_DIR/indata.txt"
keys "$main" ctrl+t
wait_launches 1
expect_last_launch xdg-open "file://$APP_DIR/out.html"
expect_bytes "$APP_DIR/outdata.txt" 'a.ru\r\nb.ru\r\na.ru\r\n'
grep -q 'host=b.ru' "$APP_DIR/out.html" || fail "out.html has no row for b.ru"
[ "$(tail -c 2 "$APP_DIR/out.html" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "out.html does not end in CR LF"

# Count TIC for a chosen file (Ctrl+Z), cancelled in its dialog: nothing is
# read, written or opened.
before=$(files_state)
keys "$main" ctrl+z
# Wine draws its file dialog in the desktop's language (Russian here).
dialog=$(wait_window "(Open|Открыть)")
keys "$dialog" Escape
expect_cancelled "$before" 1

# Two files dropped on the window, as the shell drops them (WM_DROPFILES):
# Count TIC on both, read in turn, the first one's last line ended.
mkdir -p "$WORK/pages"
printf 'http://a.ru/' > "$WORK/pages/a.htm"
printf 'http://b.ru/\r\n' > "$WORK/pages/b.htm"
wine "$WINE_BUILD/drop-files.exe" "Brindlemark v1.0" "$(winpath "$WORK/pages/a.htm")" \
  "$(winpath "$WORK/pages/b.htm")" </dev/null >/dev/null 2>&1 || fail "could not drop the files"
wait_launches 2
expect_last_launch xdg-open "file://$APP_DIR/out.html"
expect_bytes "$APP_DIR/outdata.txt" 'a.ru\r\nb.ru\r\n'

# Count TIC again a while later, then File > "Changes since the previous
# report" (the item above Exit) and OK in its runs dialog: changes.html to
# the shell, with the new and the gone host, in CR LF lines.
printf 'see http://b.ru and http://c.ru\r\n' > "$APP_DIR/indata.txt"
keys "$main" ctrl+t
wait_launches 3
menu_keys "$main" Down Up Up Return
keys "$(wait_window "Changes between two runs")" Return
wait_launches 4
expect_last_launch xdg-open "file://$APP_DIR/changes.html"
grep -q 'host=c.ru' "$APP_DIR/changes.html" || fail "changes.html has no row for c.ru"
grep -q 'host=a.ru' "$APP_DIR/changes.html" || fail "changes.html has no row for a.ru"
grep -q '<TITLE>Changes since the previous report' "$APP_DIR/changes.html" || fail "changes.html is not in English"
[ "$(tail -c 2 "$APP_DIR/changes.html" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "changes.html does not end in CR LF"
ls "$APP_DIR/history" | grep -qE '^000002-[0-9]{8}-[0-9]{6}\.txt$' || fail "history: $(ls "$APP_DIR/history")"

# The English About box, and Enter closes it.
menu_keys "$main" Right Right Down Down Return     # Help > About
about=$(wait_window "About")
screenshot "$about" about-english
keys "$about" Return
wait_no_window "About"

# Settings > Browser > MS Internet Explorer, then a lookup from the field.
menu_keys "$main" Right Down Right Return
expect_file "$APP_DIR/setb.txt" "1"
click_at "$main" 300 44 menu   # into the input field
type_text "$main" "www.example.ru"
keys "$main" ctrl+a
wait_launches 5
expect_last_launch iexplore.exe "http://yaca.yandex.ru/yca/cy/ch/www.example.ru"

# Back to Russian from the menu ("Language" > "Russian"), and the Russian window.
menu_keys "$main" Right Down Down Right Return
expect_file "$APP_DIR/set.txt" "r"
screenshot "$main" russian-again

# "Выход", the last item of "Файл", ends the program.
menu_keys "$main" Down Up Return
wait_exit
echo "windows window: ok"
