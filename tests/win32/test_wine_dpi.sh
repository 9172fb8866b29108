#!/bin/bash
# The windows at another DPI under Wine (LogPixels, 144 unless DPI says
# else), in an X server of their own: the window test of window_dpi_test.cpp
# at that DPI (each box and panel within the client area, holding its
# controls and their texts), then brindlemark.exe itself, whose window must
# come up at the DPI. LogPixels is put back as it was at the end.
# With SCREENSHOTS=DIR, pictures of the main window and an About box at the
# DPI are left there.
WINE_BUILD=${2:?usage: $0 brindlemark.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
DPI=${DPI:-144}
APP_WIN=$(winpath "$APP_DIR")
DESKTOP='HKCU\Control Panel\Desktop'

set_dpi() {
  if [ "$1" = none ]; then
    wine reg delete "$DESKTOP" /v LogPixels /f </dev/null >/dev/null 2>&1 || true
  else
    wine reg add "$DESKTOP" /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
  fi
  # Wine reads it when its desktop starts.
  wine_stop
  wine_start
}
earlier=$({ wine reg query "$DESKTOP" /v LogPixels </dev/null 2>/dev/null || true; } | tr -d '\r' |
          awk '$1 == "LogPixels" { print strtonum($3) }')
put_back() {
  set_dpi "${earlier:-none}"
  cleanup
}
trap put_back EXIT

start_x
set_dpi "$DPI"

BRINDLEMARK_TEST_DPI=$DPI wine "$WINE_BUILD/brindlemark_tests.exe" --gtest_brief=1 \
  "--gtest_filter=WindowDpi.*" </dev/null > "$WORK/tests.log" 2>&1 || { cat "$WORK/tests.log" >&2; fail "the window test at $DPI DPI"; }
grep -q "1 test" "$WORK/tests.log" || { cat "$WORK/tests.log" >&2; fail "the window test did not run"; }

# The program's own window in both languages: its client area the
# description's 241 pixels high, scaled.
printf '%s\\' "$APP_WIN" > "$APP_DIR/sett.txt"
for language in e r; do
  printf '%s' "$language" > "$APP_DIR/set.txt"
  start_app
  main=$(wait_window "Brindlemark v1.0")
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$HEIGHT" -ge $((241 * DPI / 96)) ] || fail "the window is $HEIGHT pixels high at $DPI DPI"
  screenshot "$main" "main-$language-$DPI"
  if [ "$language" = e ]; then
    menu_keys "$main" Right Right Down Down Return     # Help > About
    about=$(wait_window "About")
    screenshot "$about" "about-$DPI"
    keys "$about" Return
    wait_no_window "About"
  fi
  menu_keys "$main" Down Up Return   # the last item of the first menu: Exit
  wait_exit
done
echo "windows at $DPI DPI: ok"
