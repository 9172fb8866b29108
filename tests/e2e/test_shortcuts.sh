#!/bin/bash
# Every shortcut key, pressed in each language with the cursor in the input
# field, runs its command exactly once.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'r' > "$APP_DIR/set.txt"
printf 'links: http://a.example/ http://b.example/\r\n' > "$APP_DIR/indata.txt"
printf '<a href="http://chosen.example/x">x</a>\n' > "$WORK/source.html"
start_app
main=$(wait_window "Brindlemark v1.0")
catalogue="http://yaca.yandex.ru/yca/cy/ch/"

type_text "$main" "www.example.com"
n=0
site=www.example.com
for language in russian english; do
  keys "$main" ctrl+a;  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "${catalogue}$site"

  printf 'http://www.clip.example\nsecond line' | xclip -selection clipboard 2>/dev/null
  keys "$main" ctrl+o;  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "${catalogue}www.clip.example"
  site=www.clip.example   # the field now holds the pasted line

  keys "$main" ctrl+i;  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "$APP_DIR/indata.txt"

  keys "$main" ctrl+w;  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "$APP_DIR/outdata.txt"
  expect_bytes "$APP_DIR/outdata.txt" 'a.example\nb.example\n'

  keys "$main" ctrl+t;  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "$APP_DIR/out.html"

  keys "$main" ctrl+x
  dialog=$(wait_window "Open")
  type_text "$dialog" "$WORK/source.html"; keys "$dialog" Return
  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "$APP_DIR/outdata.txt"
  expect_bytes "$APP_DIR/outdata.txt" 'chosen.example\n'

  keys "$main" ctrl+z
  dialog=$(wait_window "Open")
  type_text "$dialog" "$WORK/source.html"; keys "$dialog" Return
  n=$((n + 1)); wait_launches $n
  expect_last_launch xdg-open "$APP_DIR/out.html"
  grep -q 'width="70%"' "$APP_DIR/out.html" || fail "the chosen-file layout is missing"

  click_at "$main" 90 10 menu   # "English"
done
echo "shortcuts: ok"
