#!/bin/bash
# The first start left with Escape, then answered with the keyboard in a
# dialog that opens in the home folder, a language chosen with the mouse,
# and the settings files that stay behind.
source "$(dirname "$0")/lib.sh"
start_x

# Escape in the dialog ends the program, and no data directory is kept.
leave_first_start

# The next start asks again.
start_app
box=$(wait_window "$FIRST_START")
keys "$box" Return
dialog=$(wait_window "Open")
keys "$dialog" Return        # the preset name "indata" with its extension
main=$(wait_window "Brindlemark v1.0")

# The dialog opened in the home folder, not in the working folder where the
# settings files are.
expect_file "$APP_DIR/sett.txt" "$WORK/home/"
expect_file "$WORK/home/indata.txt" ""
expect_file "$APP_DIR/set.txt" "r"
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
echo "first start: ok"
