#!/bin/bash
# Power failures during and after a run, on ext4 and XFS images mounted on
# loop devices: the file system is shut down with nothing more written to
# the disk (cut_shim.c) at each call of brindlemark-batch that syncs,
# renames or removes a file, and 0 s and 6 s after a run that completed.
# Then the image is mounted again, the data directory settled as a start
# settles it, and it must hold one whole set: the files of the cut run (with
# its history records), of the run before, or, where that run's files had
# not reached the disk yet, of the one before it, byte for byte, and nothing
# else of the program's.
#
# Usage: test_power_cut.sh BRINDLEMARK-BATCH CUT-SHIM POWER-CUT SETTLE-DATA-DIR
set -u
# In the sanitizers' build the preloaded shim comes before their runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
batch=$1 shim=$2 power_cut=$3 settle=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || fail "this test mounts file system images and needs root"
for tool in mkfs.ext4 mkfs.xfs losetup mount umount; do
  command -v $tool >/dev/null || fail "$tool is missing (tools/install-deps test)"
done

work=$(mktemp -d /tmp/brindlemark-power-cut.XXXXXX)
mnt=$work/mnt
mkdir -p "$mnt" "$work/settings"
cleanup() {
  mountpoint -q "$mnt" && umount "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT

printf 'history_runs=2\n' > "$work/settings/brindlemark.conf"
printf '1' > "$work/settings/setr.txt"
# Three sources of a few hundred kilobytes, each with its own hosts, so that
# the three runs' files all differ.
for run in a b c; do
  awk -v run=$run 'BEGIN { for (i = 0; i < 6000; i++)
    printf "<a href=\"http://www.%s%d.example.ru/page\">link</a> text around it\r\n", run, i % 2500 }' \
    > "$work/source-$run.html"
done

mount_image() {
  mount -o loop "$1" "$mnt" || fail "cannot mount $1 on a loop device (loop devices unavailable?)"
}
unmount() { umount "$mnt" || fail "cannot unmount $mnt"; }

# A run of one source into the image's data directory.
run() {
  "$batch" -q -s "$work/settings" -d "$mnt/data/" count "$work/source-$1.html" >/dev/null 2>>"$work/runs.log"
}

# What a data directory holds, in a form that two runs of the same source
# give alike: each output's bytes; each record without its time line,
# in no particular order; every other name.
state() {
  local dir=$1 f
  (
    cd "$dir" || exit 1
    for f in $(ls -A | sort); do
      case "$f" in
        history) ;;
        .brindlemark.lock) ;;
        *) echo "== $f $(md5sum < "$f")" ;;
      esac
    done
    if [ -d history ]; then
      for f in $(ls -A history); do
        case "$f" in
          .*) echo "== history/$f" ;;
          *) echo "== record $(grep -v '^time: ' "history/$f" | md5sum)" ;;
        esac
      done | sort
    fi
  )
}

# The set after settling: the runs' own leftovers (the previous files and
# the journal that the next settling removes) go first.
settled_state() {
  "$settle" "$mnt/data" > "$work/notice" || fail "settling failed"
  state "$mnt/data"
}

fs_trials() {
  local fs=$1 size=$2
  local img=$work/$fs.img base=$work/$fs-base.img
  truncate -s "$size" "$img"
  case $fs in
    ext4) mkfs.ext4 -q -F "$img" || fail "mkfs.ext4" ;;
    xfs) mkfs.xfs -q -f "$img" || fail "mkfs.xfs" ;;
  esac
  mount_image "$img"
  mkdir "$mnt/data"
  run a || fail "$fs: the first run failed: $(cat "$work/runs.log")"
  "$settle" "$mnt/data" >/dev/null
  local older previous
  older=$(state "$mnt/data")
  unmount
  cp --sparse=always "$img" "$base"
  # Each trial runs b, then c in the same mount: where the system tells the
  # mount moment, c completes b's set (its files synced, its previous files
  # removed) while it runs, and is cut there too. A cut before b's files
  # are on the disk may give a's set back.
  mount_image "$img"
  run b || fail "$fs: the second run failed: $(cat "$work/runs.log")"
  previous=$(settled_state)
  unmount
  # The cut run's files, as a run that completes leaves them.
  cp --sparse=always "$base" "$img"
  mount_image "$img"
  run b || fail "$fs: the second run failed"
  POWER_CUT_COUNT=$work/count LD_PRELOAD=$shim run c || fail "$fs: the run to cut failed"
  local steps new
  steps=$(cat "$work/count")
  new=$(settled_state)
  unmount
  [ "$new" != "$previous" ] && [ "$previous" != "$older" ] || fail "$fs: the runs left the same files"
  [ "$steps" -gt 5 ] || fail "$fs: only $steps steps counted (is the shim loaded?)"
  local trial got restored=0 forward=0 oldest=0
  for trial in $(seq 1 "$steps") after-0 after-6; do
    cp --sparse=always "$base" "$img"
    mount_image "$img"
    run b || fail "$fs: the second run failed"
    case $trial in
      after-*)
        run c || fail "$fs: the run failed"
        sleep "${trial#after-}"
        "$power_cut" "$mnt" || fail "$fs: cannot shut the file system down"
        ;;
      *)
        POWER_CUT_AT=$trial POWER_CUT_MOUNT=$mnt LD_PRELOAD=$shim run c
        [ $? -eq 137 ] || fail "$fs: the run was not cut at step $trial"
        ;;
    esac
    unmount
    mount_image "$img"
    got=$(settled_state)
    if [ "$got" = "$previous" ]; then
      restored=$((restored + 1))
    elif [ "$got" = "$new" ]; then
      forward=$((forward + 1))
    elif [ "$got" = "$older" ]; then
      oldest=$((oldest + 1))
    else
      diff <(echo "$previous") <(echo "$got") >&2
      diff <(echo "$new") <(echo "$got") >&2
      fail "$fs, cut at $trial: none of the three runs' sets"
    fi
    # The next run works on what the settling left.
    run a || fail "$fs, cut at $trial: the next run failed: $(tail -1 "$work/runs.log")"
    unmount
  done
  echo "$fs: $steps steps and 2 cuts after the run: the set before $restored times, the new set $forward times," \
    "the one before that $oldest times"
}

fs_trials ext4 64M
fs_trials xfs 320M
echo "power cuts: passed"
