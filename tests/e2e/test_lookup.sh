#!/bin/bash
# A site typed or pasted and sent with the buttons reaches the browser
# program as one argument; the About box opens from the Help menu and closes
# with Enter; the help page opens with the default handler.
source "$(dirname "$0")/lib.sh"
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'r' > "$APP_DIR/set.txt"
printf '1' > "$APP_DIR/setb.txt"     # the named browser program
start_app
main=$(wait_window "Brindlemark v1.0")
catalogue="http://yaca.yandex.ru/yca/cy/ch/"

type_text "$main" "http://www.сайт.example/a b"
click_at "$main" 508 44 menu           # "ТИЦ из строки ввода"
wait_launches 1
expect_last_launch x-www-browser "${catalogue}www.сайт.example/a b"

printf 'pasted.example\nnext line' | xclip -selection clipboard 2>/dev/null
click_at "$main" 92 44 menu            # "ТИЦ из буфера обмена"
wait_launches 2
expect_last_launch x-www-browser "${catalogue}pasted.example"

# An empty field: the warning, and nothing launched.
click_at "$main" 300 44 menu        # into the field
keys "$main" End shift+Home BackSpace
click_at "$main" 508 44 menu
box=$(wait_window "              Введите, пожалуйста, www-имя сервера !")
keys "$box" Return
wait_no_window "              Введите, пожалуйста, www-имя сервера !"

# Help menu ("Справка"): its last item opens the About box.
click_at "$main" 148 10
xdotool key --delay 100 Up Return
about=$(wait_window "О программе")
keys "$about" Return
wait_no_window "О программе"

# Its first item opens the Russian help page with the default handler.
click_at "$main" 148 10
xdotool key --delay 100 Down Return
wait_launches 3
last=$(tail -n1 "$LAUNCHES")
case "$last" in
  "xdg-open	file://"*help-ru.html) ;;
  *) fail "help page launch: $last" ;;
esac
path=${last#*	file://}
[ -f "$path" ] || fail "the help page $path does not exist"
echo "lookup: ok"
