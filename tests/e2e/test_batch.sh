#!/bin/bash
# The batch commands as a person gives them: Count TIC by its key on a data
# file with repeated hosts, then Extract from a file chosen in the dialog
# (after a cancel that ends the command unchanged), with removal of repeated
# names on.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '1' > "$APP_DIR/setr.txt"
printf '<a href="http://one.example/a">1</a>\r\nhttp://two.example:80/ and HTTP://one.example/b\r\n' \
  > "$APP_DIR/indata.txt"
printf 'see http://chosen.example/ and http://chosen.example/x\n' > "$WORK/page with spaces.htm"
start_app
main=$(wait_window "Brindlemark v1.0")

alt='\xDF\xED\xE4\xE5\xEA\xF1 \xF6\xE8\xF2\xE8\xF0\xEE\xE2\xE0\xED\xE8\xFF'
header='<HTML><HEAD><TITLE>Brindlemark</TITLE></HEAD><BODY>\n<center> <BR><BR> <table border="2" width="500"> '
trailer='</table><BR></BODY></HTML>\n'
# A row of the report without repeats: the name keeps its line end.
row() {
  local h="$1\n"
  printf '%s' "<tr> <td width=\"75%\"><CENTER>$h</td> <td width=\"25%\"><CENTER><a href=\"http://www.yandex.ru/cy?base=0&host=$h\"><img src=\"http://www.yandex.ru/cycounter?$h\"width=88  height=31 alt=\"$alt\" border=0></a></td> </tr>\n\n"
}

keys "$main" ctrl+t
wait_launches 1
expect_last_launch xdg-open "$APP_DIR/oud.html"
expect_bytes "$APP_DIR/outdata.txt" 'one.example\ntwo.example\none.example\n'
expect_bytes "$APP_DIR/ou.txt" 'one.example\ntwo.example\n'
expect_bytes "$APP_DIR/oud.html" "$header$(row one.example)$(row two.example)$trailer"

before=$(files_state)
click_at "$main" 508 156 menu          # "Extract WWW addresses" of the right panel
dialog=$(wait_window "Open")
keys "$dialog" Escape                  # a cancel ends the command
expect_cancelled "$before" 1

click_at "$main" 508 156 menu
dialog=$(wait_window "Open")
type_text "$dialog" "$WORK/page with spaces.htm"
keys "$dialog" Return
wait_launches 2
expect_last_launch xdg-open "$APP_DIR/ou.txt"
expect_bytes "$APP_DIR/outdata.txt" 'chosen.example\nchosen.example\n'
expect_bytes "$APP_DIR/ou.txt" 'chosen.example\n'
# Nothing but the program's files: no dialog history in the home folder.
[ -z "$(find "$WORK/home" -type f)" ] || fail "files in the home folder: $(find "$WORK/home" -type f)"
echo "batch: ok"
