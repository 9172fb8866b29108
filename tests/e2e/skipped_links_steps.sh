# The steps of the skipped-links test, for the Qt window and for the Win32
# one under Wine: sourced after the platform's libraries, with `main` the
# main window and APP_DIR its data directory. In each language: Count TIC on
# a source of http: and https: links opens the report with no box to dismiss,
# the middle panel saying what was passed over; Count TIC on an empty source
# shows a box and opens nothing.
mixed='<a href="http://a.example/">a</a> <a href="https://b.example/x">b</a> <a href="https://b.example/y">c</a>\r\n'
n=0
for language in russian english; do
  if [ $language = english ]; then click_at "$main" 90 10 menu; expect_file "$APP_DIR/set.txt" "e"; fi
  printf "$mixed" > "$APP_DIR/indata.txt"
  keys "$main" ctrl+t; n=$((n + 1)); wait_launches $n
  sleep 0.5
  [ "$(count_windows "Brindlemark v1.0")" -eq 1 ] || fail "$language: a box over the window after links were skipped"
  screenshot "$main" "skipped-links-$language"

  : > "$APP_DIR/indata.txt"
  keys "$main" ctrl+t
  box=$(wait_other_window "Brindlemark v1.0" "$main")
  screenshot "$box" "nothing-found-$language"
  keys "$box" Return
  wait_no_other_window() {
    for _ in $(seq 100); do [ "$(count_windows "Brindlemark v1.0")" -eq 1 ] && return 0; sleep 0.1; done
    fail "$language: the box did not close"
  }
  wait_no_other_window
  sleep 0.5
  [ "$(wc -l < "$LAUNCHES")" -eq $n ] || fail "$language: something was opened after an empty run: $(cat "$LAUNCHES")"
  grep -q '</table>' "$APP_DIR/out.html" || fail "$language: out.html of the empty run not written"
done
