#!/bin/bash
# brindlemark-batch as installed, with no display: a saved web page through
# the settings of the window's settings folder, several sources as one, then
# the exit codes.
set -euo pipefail

BUILD=$(dirname "${1:?usage: $0 path/to/brindlemark}")
WORK=$(mktemp -d /tmp/brindlemark-cli-e2e.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$BUILD" --prefix "$WORK/prefix" > "$WORK/install.log" || fail "install: $(cat "$WORK/install.log")"
BIN=$WORK/prefix/bin/brindlemark-batch
[ -x "$BIN" ] || fail "not installed: $BIN"
MAN=$WORK/prefix/share/man/man1/brindlemark-batch.1.gz
[ -f "$MAN" ] || fail "man page not installed"
if command -v groff > /dev/null; then
  gzip -dc "$MAN" | groff -man -ww -z 2> "$WORK/groff.log"
  [ ! -s "$WORK/groff.log" ] || fail "man page: $(cat "$WORK/groff.log")"
fi
if ldd "$BIN" | grep -qi qt; then fail "linked to Qt"; fi

# The window's settings folder under HOME, naming the data directory.
SETTINGS=$WORK/home/.config/brindlemark
DATA=$WORK/data
mkdir -p "$SETTINGS" "$DATA"
printf '%s/' "$DATA" > "$SETTINGS/sett.txt"
printf '1' > "$SETTINGS/setr.txt"
printf 'engine_host = tic.example\n' > "$SETTINGS/brindlemark.conf"

# A page saved by a browser: CR LF line ends and Windows-1251 text.
printf '%s\r\n' '<html><head><title>Links</title></head><body>' \
  '<a href="http://alpha.ru/">Alpha</a> <a href="http://beta.com/x">Beta</a>' \
  $'<p>\xcf\xf0\xe8\xec\xe5\xf0 http://\xea\xee\xf2.\xf0\xf4 and HTTP://alpha.ru</p>' \
  '<a href="https://secure.ru/">no</a> <a href="http://beta.com">again</a></body></html>' > "$WORK/page.htm"

batch() { env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME HOME="$WORK/home" "$BIN" "$@"; }

out=$(batch count "$WORK/page.htm") || fail "count: exit $?"
[ "$out" = "5 addresses found, 3 distinct names, 5 files written" ] || fail "summary '$out'"
printf 'alpha.ru\nbeta.com\n\xea\xee\xf2.\xf0\xf4\nalpha.ru\nbeta.com\n' > "$WORK/names"
cmp -s "$DATA/outdata.txt" "$WORK/names" || fail "outdata.txt: $(od -c "$DATA/outdata.txt")"
printf 'alpha.ru\nbeta.com\n\xea\xee\xf2.\xf0\xf4\n' > "$WORK/distinct"
cmp -s "$DATA/ou.txt" "$WORK/distinct" || fail "ou.txt: $(od -c "$DATA/ou.txt")"
[ "$(grep -o 'http://tic.example/cycounter?' "$DATA/oud.html" | wc -l)" -eq 3 ] || fail "oud.html rows"
[ "$(grep -o 'http://tic.example/cycounter?' "$DATA/out.html" | wc -l)" -eq 5 ] || fail "out.html rows"

# A page saved from a modern site: with --secure every host once per link, in
# the page's order, the https: ones as well; without it only the http: ones.
MODERN=$(cd "$(dirname "$0")/../fixtures" && pwd)/modern-page.htm
out=$(batch --secure --keep-repeats extract "$MODERN") || fail "--secure: exit $?"
[ "$out" = "14 addresses found, 12 distinct names, 3 files written" ] || fail "--secure summary '$out'"
printf '%s\n' fonts.gstatic.com fonts.googleapis.com news.example.ru www.googletagmanager.com \
  news.example.ru old-catalog.ru MIRROR.EXAMPLE.COM shop.example.com img.example.net img2.example.net \
  img.example.net 'пример.рф' t.me www.liveinternet.ru > "$WORK/modern"
cmp -s "$DATA/outdata.txt" "$WORK/modern" || fail "--secure outdata.txt: $(cat "$DATA/outdata.txt")"
batch -q --keep-repeats extract "$MODERN" || fail "without --secure: exit $?"
printf '%s\n' old-catalog.ru img.example.net www.liveinternet.ru > "$WORK/modern"
cmp -s "$DATA/outdata.txt" "$WORK/modern" || fail "without --secure outdata.txt: $(cat "$DATA/outdata.txt")"

# The file the window would show, for a script to use.
[ "$(batch -q -p count "$WORK/page.htm")" = "$DATA/oud.html" ] || fail "path after a removal"
[ "$(batch -q -p --keep-repeats extract "$WORK/page.htm")" = "$DATA/outdata.txt" ] || fail "path without removal"
cp "$WORK/page.htm" "$DATA/indata.txt"
[ "$(batch -q --print-path extract)" = "$DATA/ou.txt" ] || fail "path for the data file"

# Several sources, standard input among them, read in turn as one: a file's
# last line is ended before the next file's first.
printf 'http://one.example' > "$WORK/one.htm"
printf 'http://three.example/\r\n' > "$WORK/three.htm"
out=$(printf 'http://two.example' | batch --keep-repeats extract "$WORK/one.htm" - "$WORK/three.htm") \
  || fail "several sources: exit $?"
[ "$out" = "3 addresses found, 3 distinct names, 3 files written" ] || fail "several sources: summary '$out'"
printf 'one.example\ntwo.example\nthree.example\n' > "$WORK/three"
cmp -s "$DATA/outdata.txt" "$WORK/three" || fail "several sources: outdata.txt $(od -c "$DATA/outdata.txt")"

# XDG_CONFIG_HOME names the settings folder; --data-dir the data directory.
mkdir -p "$WORK/xdg/brindlemark" "$WORK/other"
printf '0' > "$WORK/xdg/brindlemark/setr.txt"
out=$(env -u DISPLAY XDG_CONFIG_HOME="$WORK/xdg" "$BIN" -p --data-dir "$WORK/other" count "$WORK/page.htm") \
  || fail "with XDG_CONFIG_HOME: exit $?"
[ "$out" = "$(printf '5 addresses found, 3 distinct names, 3 files written\n%s' "$WORK/other/out.html")" ] \
  || fail "with XDG_CONFIG_HOME: '$out'"
grep -q 'http://www.yandex.ru/cycounter?' "$WORK/other/out.html" || fail "default engine host"

# The history: every run is recorded; changes compares the latest run of a
# source with the one before it.
HIST=$WORK/hist
mkdir -p "$HIST"
printf '<a href="http://old.ru/">o</a> http://kept.ru\n' > "$WORK/week1.htm"
batch --data-dir "$HIST" -q count "$WORK/week1.htm" || fail "history: first run"
code=0; batch --data-dir "$HIST" changes "$WORK/week1.htm" > "$WORK/stdout" 2> "$WORK/stderr" || code=$?
[ "$code" -eq 1 ] || fail "changes without an earlier run: exit $code"
grep -q "no earlier run of $WORK/week1.htm" "$WORK/stderr" || fail "changes without an earlier run: $(cat "$WORK/stderr")"
[ ! -e "$HIST/changes.html" ] || fail "changes.html written without an earlier run"
printf 'http://kept.ru http://new.ru http://new.ru\n' > "$WORK/week1.htm"
batch --data-dir "$HIST" count "$WORK/week1.htm" > /dev/null || fail "history: second run"
out=$(batch --data-dir "$HIST" -q changes "$WORK/week1.htm") || fail "changes -q: exit $?"
[ "$out" = $'+new.ru\n-old.ru' ] || fail "changes -q: '$out'"
[ ! -e "$HIST/changes.html" ] || fail "changes -q wrote changes.html"
out=$(batch --data-dir "$HIST" changes "$WORK/week1.htm") || fail "changes: exit $?"
[ "$out" = $'+new.ru\n-old.ru' ] || fail "changes: '$out'"
grep -q 'charset=utf-8' "$HIST/changes.html" || fail "changes.html: no character set"
[ "$(grep -o 'host=new.ru' "$HIST/changes.html" | wc -l)" -eq 1 ] || fail "changes.html: the new row"
out=$(batch --data-dir "$HIST" history) || fail "history: exit $?"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || fail "history: '$out'"
printf '%s\n' "$out" | head -1 | grep -qP "^2\t\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\t3\t2\t$WORK/week1.htm\$" || fail "history: '$out'"
code=0; batch --data-dir "$HIST" changes > /dev/null 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "changes of the data file, never run: exit $code"
printf 'history_runs = 0\n' >> "$SETTINGS/brindlemark.conf"
batch --data-dir "$HIST" -q count "$WORK/week1.htm" || fail "history_runs = 0: run"
[ "$(ls "$HIST/history" | wc -l)" -eq 2 ] || fail "history_runs = 0 recorded a run"
sed -i '/history_runs/d' "$SETTINGS/brindlemark.conf"

# Exit codes; nothing in the data directory changes.
state() { (cd "$DATA" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
before=$(state)
expect_exit() {
  local want=$1 message=$2; shift 2
  local code=0
  batch "$@" > "$WORK/stdout" 2> "$WORK/stderr" || code=$?
  [ "$code" -eq "$want" ] || fail "$*: exit $code, want $want"
  grep -qF -- "$message" "$WORK/stderr" || fail "$*: stderr '$(cat "$WORK/stderr")'"
  [ ! -s "$WORK/stdout" ] || fail "$*: stdout '$(cat "$WORK/stdout")'"
  [ "$(state)" = "$before" ] || fail "$*: the data directory changed"
}
expect_exit 1 "brindlemark-batch: $WORK/missing.htm: No such file or directory" count "$WORK/missing.htm"
expect_exit 1 "brindlemark-batch: $WORK/nowhere/sett.txt: No such file or directory" --settings "$WORK/nowhere" count
expect_exit 1 "brindlemark-batch: $WORK/missing.htm: No such file or directory" count "$WORK/page.htm" "$WORK/missing.htm"
expect_exit 2 "standard input (-) given twice" count - "$WORK/page.htm" - < "$WORK/page.htm"
expect_exit 2 "unrecognized option '--colour'" --colour count
expect_exit 2 "missing command" -r
expect_exit 2 "unknown command 'tally'" tally
expect_exit 2 "extra operand 'x'" history x
expect_exit 2 "empty file name for SOURCE" changes ""
batch --help | grep -q '^Usage: brindlemark-batch' || fail "--help"
echo "brindlemark-batch: ok"
