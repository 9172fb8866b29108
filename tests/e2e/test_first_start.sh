#!/bin/bash
# The first start left with Escape, then answered with the keyboard in a
# dialog that opens in the documents folder (here the home folder, which
# has none) and names it, a language chosen with the mouse, and the
# settings files that stay behind. Then the language of a first start by
# the desktop's locale.
source "$(dirname "$0")/lib.sh"
start_x

# Escape in the dialog ends the program, and no data directory is kept.
leave_first_start

# The next start asks again.
start_app
box=$(wait_window "$FIRST_START")
keys "$box" Return
dialog=$(wait_window "Data folder: $WORK/home")
keys "$dialog" Return        # the preset name "indata" with its extension
main=$(wait_window "Brindlemark v1.0")

# The dialog opened in the home folder, not in the working folder where the
# settings files are.
expect_file "$APP_DIR/sett.txt" "$WORK/home/"
expect_file "$WORK/home/indata.txt" ""
expect_file "$APP_DIR/set.txt" "e"     # the C locale: English
expect_file "$APP_DIR/setb.txt" "0"
expect_file "$APP_DIR/setr.txt" "0"

click_at "$main" 90 10 menu   # the "English" button
expect_file "$APP_DIR/set.txt" "e"
click_at "$main" 35 10 menu   # the "Russian" button
expect_file "$APP_DIR/set.txt" "r"
click_at "$main" 90 10 menu
expect_file "$APP_DIR/set.txt" "e"

# "Exit", the last item of the "File" menu, ends the program.
click_at "$main" 20 10
xdotool key --delay 100 Up Return
wait_exit

# The next start restores English without asking anything.
start_app
main=$(wait_window "Brindlemark v1.0")
expect_file "$APP_DIR/set.txt" "e"
kill -TERM "$APP_PID"
wait_exit

# Without set.txt, the desktop's language: LANG, LC_ALL over it.
while read -r lang lc_all want; do
  rm -f "$APP_DIR/set.txt"
  [ "$lc_all" = - ] && lc_all=""
  APP_LANG=$lang APP_LC_ALL=$lc_all start_app
  wait_window "Brindlemark v1.0" > /dev/null
  expect_file "$APP_DIR/set.txt" "$want"
  kill -TERM "$APP_PID"
  wait_exit
done <<'TABLE'
ru_RU.UTF-8 - r
ru_UA.UTF-8 - r
en_US.UTF-8 - e
de_DE.UTF-8 - e
C - e
ru_RU.UTF-8 en_US.UTF-8 e
en_US.UTF-8 ru_RU.UTF-8 r
TABLE
echo "first start: ok"
