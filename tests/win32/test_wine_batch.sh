#!/bin/bash
# brindlemark-batch.exe under Wine against the Linux brindlemark-batch, on a
# table of sources: the same exit status and summary, and every file it
# writes equal to the Linux program's file with each LF stored as CR LF.
set -euo pipefail
LINUX_BATCH=${1:?usage: $0 LINUX_BRINDLEMARK_BATCH WINDOWS_BUILD_DIR}
WINE_BUILD=${2:?usage: $0 LINUX_BRINDLEMARK_BATCH WINDOWS_BUILD_DIR}
source "$(dirname "$0")/wine_lib.sh"
EXE="$WINE_BUILD/brindlemark-batch.exe"

WORK=$(mktemp -d /tmp/brindlemark-wine-batch.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0
checks=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The settings folder of each side: the repetition preference is given on
# the command line, the engine host by brindlemark.conf (which keeps no
# history: the table compares the outputs).
for side in linux windows; do
  mkdir -p "$WORK/$side/settings" "$WORK/$side/data"
  printf 'engine_host = tic.example\r\nhistory_runs = 0\r\n' > "$WORK/$side/settings/brindlemark.conf"
  printf '0' > "$WORK/$side/settings/setr.txt"
done

# Each LF stored as CR LF, and nothing else changed.
crlf() { perl -pe 's/\n/\r\n/g' "$1"; }

# A long line: 3000 bytes of links, so that reads are cut inside hosts.
long_line() {
  local i
  for i in $(seq 1 150); do printf 'x http://h%03d.example.com/' "$i"; done
  printf '\n'
}

# name | source bytes (printf %b)
cases=(
  "plain|see http://a.ru/ and http://b.ru/x, HTTP://C.RU and http://a.ru\n"
  "crlf|http://a.ru/\r\nhttp://b.ru\r\n\r\nhttp://a.ru/\r\n"
  "lone_cr|http://c.ru\r http://d.ru\rhttp://e.ru/\n"
  "ctrl_z|http://a.ru/\x1a http://b.ru\n\x1ahttp://z.ru\n"
  "nul|http://a.ru/ \0http://b.ru\nhttp://c.ru\n"
  "no_final_end|http://a.ru\nhttp://last.ru"
  "cyrillic_cp1251|http://\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4/ http://\xef\xf0\xe8\xec\xe5\xf0.\xf0\xf4\n"
  "empty|"
)

run_case() {
  local name=$1 args=$2
  local src_linux="$WORK/linux/source-$name.txt" src_windows="$WORK/windows/source-$name.txt"
  rm -f "$WORK"/linux/data/* "$WORK"/windows/data/*
  # shellcheck disable=SC2086
  local code_linux=0 code_windows=0
  "$LINUX_BATCH" --settings "$WORK/linux/settings" --data-dir "$WORK/linux/data" $args "$src_linux" \
    > "$WORK/out.linux" 2> "$WORK/err.linux" || code_linux=$?
  run_windows() {
    # shellcheck disable=SC2086
    wine "$EXE" --settings "$(winpath "$WORK/windows/settings")" --data-dir "$(winpath "$WORK/windows/data")" \
      $args "$(winpath "$src_windows")" </dev/null > "$WORK/out.windows" 2> "$WORK/err.windows" || code_windows=$?
  }
  run_windows
  # The program says why whenever it fails: a failure with nothing said at
  # all is Wine's (seen twice, on a loaded machine, while another test ran
  # Wine beside this one). Such a case runs again, with Wine's own errors
  # shown, and the second run is the one compared.
  if [ "$code_windows" != "$code_linux" ] && [ ! -s "$WORK/out.windows" ] && [ ! -s "$WORK/err.windows" ]; then
    echo "NOTE: $name ($args): Wine ended the program with $code_windows, nothing said; running it again" >&2
    code_windows=0
    rm -f "$WORK"/windows/data/*
    WINEDEBUG=err+all run_windows
    grep -a '^[0-9a-f]*:err:' "$WORK/err.windows" >&2 || true
    sed -i '/^[0-9a-f]*:err:/d' "$WORK/err.windows"
  fi
  checks=$((checks + 1))
  [ "$code_linux" = "$code_windows" ] ||
    fail "$name ($args): exit $code_windows, Linux $code_linux; it said: $(tr -d '\r' < "$WORK/err.windows")"
  if ! diff <(tr -d '\r' < "$WORK/out.windows") "$WORK/out.linux" >/dev/null; then
    fail "$name ($args): printed '$(cat "$WORK/out.windows")', Linux '$(cat "$WORK/out.linux")'"
  fi
  local f
  for f in outdata.txt o.txt out.html ou.txt oud.html; do
    if [ -f "$WORK/linux/data/$f" ]; then
      checks=$((checks + 1))
      if [ ! -f "$WORK/windows/data/$f" ]; then
        fail "$name ($args): no $f"
      elif ! cmp -s <(crlf "$WORK/linux/data/$f") "$WORK/windows/data/$f"; then
        fail "$name ($args): $f differs from the Linux file with CR LF line ends"
        cmp <(crlf "$WORK/linux/data/$f") "$WORK/windows/data/$f" | head -2 >&2 || true
      fi
    elif [ -f "$WORK/windows/data/$f" ]; then
      fail "$name ($args): $f written, Linux wrote none"
    fi
  done
}

for entry in "${cases[@]}"; do
  name=${entry%%|*}
  bytes=${entry#*|}
  printf '%b' "$bytes" > "$WORK/linux/source-$name.txt"
  cp "$WORK/linux/source-$name.txt" "$WORK/windows/source-$name.txt"
done
long_line > "$WORK/linux/source-long_line.txt"
cp "$WORK/linux/source-long_line.txt" "$WORK/windows/source-long_line.txt"
# A saved page of today's web, https: links among its http: ones.
for side in linux windows; do
  cp "$(dirname "$0")/../fixtures/modern-page.htm" "$WORK/$side/source-modern_page.txt"
done

for entry in "${cases[@]}" "long_line|" "modern_page|"; do
  name=${entry%%|*}
  run_case "$name" "extract"
  run_case "$name" "--remove-repeats count"
done
run_case modern_page "--secure count"
run_case modern_page "--secure --remove-repeats extract"

# The progress line of a run that removes repeated names: after the
# source's stage, the removal's, to 100 %, the last line before the summary.
rm -f "$WORK"/windows/data/*
code_windows=0
wine "$EXE" --settings "$(winpath "$WORK/windows/settings")" --data-dir "$(winpath "$WORK/windows/data")" \
  --progress --remove-repeats count "$(winpath "$WORK/windows/source-plain.txt")" </dev/null \
  > "$WORK/out.windows" 2> "$WORK/err.windows" || code_windows=$?
checks=$((checks + 1))
last=$(tr -d '\r' < "$WORK/err.windows" | tail -1)
[ "$code_windows" = 0 ] && [ "$last" = "brindlemark-batch: removing repeated names: 100% (0 of 0 MiB)" ] &&
  tr -d '\r' < "$WORK/err.windows" | grep -q '^brindlemark-batch: reading .*: 100% (0 of 0 MiB)$' ||
  fail "progress of the removal: exit $code_windows, said '$(tr -d '\r' < "$WORK/err.windows")'"

# A source that does not exist: the same status and message, the path aside.
rm -f "$WORK"/linux/data/* "$WORK"/windows/data/*
code_linux=0
code_windows=0
"$LINUX_BATCH" --settings "$WORK/linux/settings" --data-dir "$WORK/linux/data" count "$WORK/linux/missing.htm" \
  2> "$WORK/err.linux" || code_linux=$?
wine "$EXE" --settings "$(winpath "$WORK/windows/settings")" --data-dir "$(winpath "$WORK/windows/data")" \
  count "$(winpath "$WORK/windows/missing.htm")" </dev/null 2> "$WORK/err.windows" || code_windows=$?
checks=$((checks + 1))
[ "$code_linux" = 1 ] && [ "$code_windows" = 1 ] || fail "missing source: exit $code_windows, Linux $code_linux"
want=$(sed "s|$WORK/linux/missing.htm|SOURCE|" "$WORK/err.linux")
got=$(tr -d '\r' < "$WORK/err.windows" | sed "s|$(winpath "$WORK/windows/missing.htm" | sed 's/\\/\\\\/g')|SOURCE|")
[ "$got" = "$want" ] || fail "missing source: said '$got', Linux '$want'"

# Without --settings the settings come from the current folder: a sett.txt
# as the window writes it on Windows (the data directory's path, no line end).
mkdir -p "$WORK/start"
printf '%s' "$(winpath "$WORK/windows/data/")" > "$WORK/start/sett.txt"
printf 'http://a.ru\r\n' > "$WORK/windows/data/indata.txt"
checks=$((checks + 1))
printed=$(cd "$WORK/start" && wine "$EXE" -q -p extract </dev/null | tr -d '\r')
[ "$printed" = "$(winpath "$WORK/windows/data/outdata.txt")" ] || fail "settings of the current folder: printed '$printed'"
cmp -s <(printf 'a.ru\r\n') "$WORK/windows/data/outdata.txt" || fail "settings of the current folder: outdata.txt"

# Names that the ANSI code page (1252 here) cannot hold: the arguments come
# in Unicode, the files are made under those names, and the messages name
# them in UTF-8 through a pipe.
cyrillic="$WORK/Данные"
mkdir -p "$cyrillic"
printf 'http://a.ru/ http://b.ru/\r\n' > "$cyrillic/источник.htm"
checks=$((checks + 1))
printed=$(LC_ALL=C.UTF-8 wine "$EXE" -p --settings "$(winpath "$WORK/windows/settings")" \
  --data-dir "$(winpath "$cyrillic")" count "$(winpath "$cyrillic/источник.htm")" </dev/null | tr -d '\r')
want="2 addresses found, 2 distinct names, 3 files written
$(winpath "$cyrillic/out.html")"
[ "$printed" = "$want" ] || fail "a Cyrillic folder: printed '$printed', not '$want'"
cmp -s <(printf 'a.ru\r\nb.ru\r\n') "$cyrillic/outdata.txt" || fail "a Cyrillic folder: outdata.txt"
checks=$((checks + 1))
said=$(LC_ALL=C.UTF-8 wine "$EXE" --settings "$(winpath "$WORK/windows/settings")" \
  --data-dir "$(winpath "$cyrillic")" count "$(winpath "$cyrillic/нет.htm")" </dev/null 2>&1 >/dev/null | tr -d '\r' || true)
[ "$said" = "brindlemark-batch: $(winpath "$cyrillic/нет.htm"): No such file or directory" ] ||
  fail "a Cyrillic folder: said '$said'"

# The help names the default settings folder of Windows, and the encoding
# of the messages.
checks=$((checks + 1))
wine "$EXE" --help </dev/null | grep -q 'default: the current folder' || fail "--help does not name the current folder"
wine "$EXE" --help </dev/null | grep -q 'to a pipe or a file in UTF-8' || fail "--help does not name the encoding"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
