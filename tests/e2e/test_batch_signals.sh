#!/bin/bash
# brindlemark-batch ended every way a run can end: each signal that would end
# it (sent once, SIGTERM twice, through timeout, a file-size limit, a reader
# that goes away), and kill -9 between the renames that put its files in
# place. After each, the data directory holds one whole set of files, the
# previous one or the new one, and nothing else.
set -euo pipefail

BUILD=$(dirname "${1:?usage: $0 path/to/brindlemark}")
BIN=$BUILD/brindlemark-batch
SLOW=${BRINDLEMARK_SLOW_READ:?the slow_read module}
# In the sanitizers' build the preloaded module comes before their runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
WORK=$(mktemp -d /tmp/brindlemark-signals-e2e.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2> /dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

SETTINGS=$WORK/settings
DATA=$WORK/data
mkdir -p "$SETTINGS" "$DATA"
printf '%s/' "$DATA" > "$SETTINGS/sett.txt"
printf '0' > "$SETTINGS/setr.txt"
# The outputs' set alone: no history records, whose names carry the time.
printf 'history_runs = 0\n' > "$SETTINGS/brindlemark.conf"

# A source of 18 blocks: with every read slowed, a run lasts seconds.
SOURCE=$WORK/page.htm
for i in $(seq 1 60000); do printf '<a href="http://host-%d.example/">x</a> padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding padding\n' $((i % 5000)); done > "$SOURCE"
[ "$(stat -c %s "$SOURCE")" -gt $((16 << 20)) ] || fail "the source is too small"

# A script's background jobs start with SIGINT and SIGQUIT ignored, which the
# program keeps: it starts with every signal at its default, as from a shell.
# In the background it replaces the shell that runs it, so that $! is the
# program itself.
run() { exec env --default-signal BRINDLEMARK_SLOW_FILE="$SOURCE" LD_PRELOAD="$SLOW" "$BIN" --settings "$SETTINGS" "$@"; }
put_previous() {
  rm -rf "$DATA" && mkdir -p "$DATA"
  for f in outdata.txt o.txt out.html; do printf 'previous %s' "$f" > "$DATA/$f"; done
}
# The files of the data directory but the journal and the previous files that
# a completed run leaves for the next one.
listing() {
  local names
  names=$(cd "$DATA" && ls -A | grep -v -e '^\.brindlemark-journal$' -e '^\.brindlemark-.*\.old$' | sort)
  printf '%s\n' "$names"
  (cd "$DATA" && printf '%s\n' "$names" | xargs -r -d '\n' md5sum)
}
put_previous
PREVIOUS=$(listing)
# The new set, as a clean run writes it.
(run -q count "$SOURCE" 2> /dev/null < /dev/null) || fail "a clean run"
NEW=$(listing)
expect_whole_set() {  # $1: what happened, $2: "previous", "new" or "either"
  local now
  now=$(listing)
  case "$2" in
    previous) [ "$now" = "$PREVIOUS" ] || fail "$1: not the previous set: $now" ;;
    new) [ "$now" = "$NEW" ] || fail "$1: not the new set: $now" ;;
    *) [ "$now" = "$PREVIOUS" ] || [ "$now" = "$NEW" ] || fail "$1: a mixed set: $now" ;;
  esac
}
# Waits until the run has begun writing its new files.
wait_writing() {
  for _ in $(seq 1 3000); do
    compgen -G "$DATA/.brindlemark-*.part" > /dev/null && return 0
    kill -0 "$1" 2> /dev/null || fail "the run ended before it wrote"
    sleep 0.01
  done
  fail "the run never began writing"
}

# --- each signal, sent while the run writes ---------------------------------
for case in INT TERM HUP PIPE XFSZ USR1 USR2 ALRM QUIT VTALRM PROF "TERM TERM"; do
  put_previous
  run count "$SOURCE" > /dev/null 2> "$WORK/err" < /dev/null &
  pid=$!
  pids+=("$pid")
  wait_writing "$pid"
  for s in $case; do kill -s "$s" "$pid"; done
  code=0
  wait "$pid" || code=$?
  first=${case%% *}
  [ "$code" -eq $((128 + $(kill -l "$first"))) ] || fail "SIG$case: exit $code: $(cat "$WORK/err")"
  grep -q 'interrupted: the files of the data directory are left as they were' "$WORK/err" ||
    fail "SIG$case: $(cat "$WORK/err")"
  expect_whole_set "SIG$case" previous
done

# --- timeout, which signals twice (the program and its process group) -------
put_previous
code=0
timeout 1 env BRINDLEMARK_SLOW_FILE="$SOURCE" LD_PRELOAD="$SLOW" "$BIN" --settings "$SETTINGS" count "$SOURCE" \
  > /dev/null 2> "$WORK/err" < /dev/null || code=$?
[ "$code" -eq 124 ] || fail "timeout: exit $code: $(cat "$WORK/err")"
expect_whole_set "timeout" previous

# --- a file-size limit (SIGXFSZ from the system itself) ---------------------
put_previous
code=0
(ulimit -f 2048 && exec env BRINDLEMARK_SLOW_FILE="$SOURCE" LD_PRELOAD="$SLOW" "$BIN" --settings "$SETTINGS" count "$SOURCE") \
  > /dev/null 2> "$WORK/err" < /dev/null || code=$?
[ "$code" -eq $((128 + $(kill -l XFSZ))) ] || fail "ulimit -f: exit $code: $(cat "$WORK/err")"
expect_whole_set "ulimit -f" previous

# --- a reader that goes away -------------------------------------------------
# The progress lines go to head, which leaves after the first: the next one
# meets a closed pipe (SIGPIPE) while the run writes.
put_previous
code=0
(run --progress count "$SOURCE" 2>&1 > /dev/null < /dev/null) | head -1 > /dev/null || true
expect_whole_set "--progress | head -1" previous
# The summary and the path to head, which reads the first line: the run
# has finished its files by then.
put_previous
line=$( (run -p count "$SOURCE" 2> /dev/null < /dev/null) | head -1)
[ "$line" = "60000 addresses found, 5000 distinct names, 3 files written" ] || fail "| head -1: '$line'"
expect_whole_set "| head -1" new

# --- kill -9 between the renames ---------------------------------------------
# The renames of a run: the journal put in place (1), the previous files
# moved aside (2-4), the new ones moved in (5-7). Killed before each of them,
# the next run settles the folder before it does anything else: held as it
# puts its own journal in place, it has written its new files and the folder
# holds one whole set (the killed run's new one once its journal was in place).
for at in 1 2 3 5 6 7; do
  put_previous
  env LD_PRELOAD="$SLOW" BRINDLEMARK_HOLD_RENAME=$at BRINDLEMARK_HOLD_NOTICE="$WORK/held" "$BIN" --settings "$SETTINGS" -q count "$SOURCE" \
    > /dev/null 2>&1 < /dev/null &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 3000); do [ -e "$WORK/held" ] && break; sleep 0.01; done
  [ -e "$WORK/held" ] || fail "kill -9 before rename $at: never held"
  kill -9 "$pid"
  wait "$pid" 2> /dev/null || true
  rm -f "$WORK/held"
  compgen -G "$DATA/.brindlemark-*" > /dev/null || [ "$at" -eq 1 ] || fail "rename $at: nothing left to settle"
  left=$(cd "$DATA" && ls -A .brindlemark-* 2> /dev/null || true)
  # The second run, held as it puts its own journal in place.
  env LD_PRELOAD="$SLOW" BRINDLEMARK_HOLD_RENAME=1 BRINDLEMARK_HOLD_RENAME_TO=/.brindlemark-journal BRINDLEMARK_HOLD_NOTICE="$WORK/held" "$BIN" --settings "$SETTINGS" -q count "$SOURCE" \
    > /dev/null 2> "$WORK/err" < /dev/null &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 3000); do [ -e "$WORK/held" ] && break; sleep 0.01; done
  [ -e "$WORK/held" ] || fail "the run after rename $at: never held"
  # What the killed run left is gone but the previous files (and the journal)
  # of the set it put in place, which wait for the second run to sync it.
  for name in $left; do
    case $name in *.old | .brindlemark-journal) continue ;; esac
    [ ! -e "$DATA/$name" ] || fail "rename $at: $name left for the second run"
  done
  now=$(cd "$DATA" && for f in outdata.txt o.txt out.html; do md5sum "$f" 2> /dev/null || echo "$f missing"; done)
  was_new=$(printf '%s\n' "$NEW" | grep -E ' (outdata.txt|o.txt|out.html)$' | sort -k2)
  was_previous=$(printf '%s\n' "$PREVIOUS" | grep -E ' (outdata.txt|o.txt|out.html)$' | sort -k2)
  now=$(printf '%s\n' "$now" | sort -k2)
  if [ "$at" -eq 1 ]; then
    [ "$now" = "$was_previous" ] || fail "killed before its journal: $now"
  else
    [ "$now" = "$was_new" ] || fail "killed before rename $at: $now"
  fi
  rm -f "$WORK/held"
  wait "$pid" || fail "the run after rename $at: $(cat "$WORK/err")"
  expect_whole_set "the run after rename $at" new
done

echo "PASS"
