#!/bin/bash
# The https links a run passed over, said in the main window without a box,
# and a run over an empty source, said in a box with nothing opened, in both
# languages (tests/e2e/skipped_links_steps.sh). With SCREENSHOTS=DIR,
# pictures of both are left there.
source "$(dirname "$0")/lib.sh"
screenshot() {
  [ -n "${SCREENSHOTS:-}" ] || return 0
  mkdir -p "$SCREENSHOTS"
  xdotool mousemove 0 0
  sleep 0.5
  import -window "$1" "$SCREENSHOTS/$2.png" 2>/dev/null || true
}
start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"
printf 'r' > "$APP_DIR/set.txt"
printf '0' > "$APP_DIR/setb.txt"
start_app
main=$(wait_window "Brindlemark v1.0")
source "$(dirname "$0")/skipped_links_steps.sh"
echo PASS
