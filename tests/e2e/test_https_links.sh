#!/bin/bash
# https links from the window: a run that finds only https: links asks
# whether to find them too (No shows the report as it is; Yes, the default
# button, keeps the setting and runs again), and the Settings menu's items set
# it; each changes only the secure_addresses line of brindlemark.conf.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'e' > "$APP_DIR/set.txt"
printf '0' > "$APP_DIR/setb.txt"
printf '<a href="https://a.example/">a</a>\n' > "$APP_DIR/indata.txt"
printf '# mine\r\nengine_host = www.yandex.ru\r\n' > "$APP_DIR/brindlemark.conf"
CONF='# mine\r\nengine_host = www.yandex.ru\r\n'
# Waits (up to 5 s) for brindlemark.conf to hold $CONF and then $1.
expect_conf() {
  for _ in $(seq 50); do
    printf "%b" "$CONF$1" | cmp -s - "$APP_DIR/brindlemark.conf" && return 0
    sleep 0.1
  done
  expect_bytes "$APP_DIR/brindlemark.conf" "$CONF$1"
}

start_app
main=$(wait_window "Brindlemark v1.0")

# Count TIC on the data file (Ctrl+T); the question; Escape is No.
keys "$main" ctrl+t
box=$(wait_other_window "Brindlemark v1.0" "$main")
keys "$box" Escape
wait_launches 1
expect_last_launch xdg-open "$APP_DIR/out.html"
expect_file "$APP_DIR/outdata.txt" ""
expect_conf ''

# Again; Return takes the default button, Yes.
keys "$main" ctrl+t
box=$(wait_other_window "Brindlemark v1.0" "$main")
keys "$box" Return
wait_launches 2
expect_file "$APP_DIR/outdata.txt" "a.example
"
expect_conf 'secure_addresses = 1\r\n'
[ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "a box stayed open"

# Settings > "https links: No", then "https links: Yes" (the fifth and the
# fourth item of the Settings menu).
for step in "5 0" "4 1"; do
  set -- $step
  # Away first: a --sync move to where the pointer already is waits long.
  xdotool mousemove 0 0
  click_at "$main" 60 -10 menu
  for _ in $(seq "$1"); do xdotool key Down; sleep 0.1; done
  xdotool key Return
  expect_conf "secure_addresses = $2\\r\\n"
done
kill -0 "$APP_PID" || fail "the program ended"
echo "https links: ok"
