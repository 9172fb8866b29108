#!/bin/bash
# The Debian package made from this build: its name and fields, every file
# in its place under /usr, what the desktop reads (entry, metainfo, icons)
# valid, the build's day on the man page, and the programs running from a
# scratch root that the package was unpacked into.
set -euo pipefail
CPACK=${1:?usage: $0 path/to/cpack build-folder}
BUILD=${2:?usage: $0 path/to/cpack build-folder}
WORK=$(mktemp -d /tmp/brindlemark-package.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$CPACK" --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" > "$WORK/cpack.log" 2>&1 || fail "cpack: $(cat "$WORK/cpack.log")"
DEB=$WORK/out/brindlemark_1.0_$(dpkg --print-architecture).deb
[ -f "$DEB" ] || fail "no $(basename "$DEB"); made: $(ls "$WORK/out")"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = brindlemark ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.0 ] || fail "Version: $(field Version)"
depends=", $(field Depends),"
for p in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins xdg-utils; do
  case "$depends" in *", $p"[\ ,]*) ;; *) fail "Depends lacks $p: $(field Depends)" ;; esac
done
case ", $(field Recommends)," in *", qt6-translations-l10n,"*) ;; *) fail "Recommends: $(field Recommends)" ;; esac

# Everything under /usr, nothing from the build machine's own prefix.
dpkg-deb -c "$DEB" | awk '{print $6}' > "$WORK/paths"
if grep -v '^\./usr/' "$WORK/paths" > "$WORK/outside"; then fail "outside /usr: $(cat "$WORK/outside")"; fi

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
for f in bin/brindlemark bin/brindlemark-batch bin/brindlemark-launch; do
  [ -x "$ROOT/usr/$f" ] && [ -f "$ROOT/usr/$f" ] || fail "not in the package: $f"
done
for f in share/applications/brindlemark.desktop share/icons/hicolor/32x32/apps/brindlemark.png \
         share/brindlemark/help-en.html share/brindlemark/help-ru.html share/brindlemark/help.css \
         share/brindlemark/index.html share/man/man1/brindlemark.1.gz share/man/man1/brindlemark-batch.1.gz \
         share/doc/brindlemark/copyright; do
  [ -s "$ROOT/usr/$f" ] || fail "not in the package: $f"
done
grep -qx 'Exec=brindlemark-launch %F' "$ROOT/usr/share/applications/brindlemark.desktop" || fail "desktop entry Exec"
# Offered by file managers for pages and texts ("Open with"), never made
# their default program.
grep -qx 'MimeType=text/html;text/plain;application/rtf;application/xhtml+xml;' \
  "$ROOT/usr/share/applications/brindlemark.desktop" || fail "desktop entry MimeType"
if find "$ROOT" -name mimeapps.list -o -name defaults.list | grep -q .; then fail "the package sets default programs"; fi

# The desktop entry and the metainfo as the desktop's tools read them; the
# metainfo's launchable is the packaged desktop entry. A desktop entry in the
# web browsers' category would be offered as one.
desktop-file-validate "$ROOT/usr/share/applications/brindlemark.desktop" || fail "desktop entry invalid"
if grep -q '^Categories=.*WebBrowser' "$ROOT/usr/share/applications/brindlemark.desktop"; then
  fail "desktop entry in WebBrowser"
fi
metainfo=$ROOT/usr/share/metainfo/org.brindlemark.brindlemark.metainfo.xml
[ -s "$metainfo" ] || fail "not in the package: $metainfo"
appstreamcli validate --pedantic --no-net "$metainfo" > "$WORK/appstream.log" 2>&1 ||
  fail "metainfo: $(cat "$WORK/appstream.log")"
# The metainfo is named by its id, and nothing else of the package's is
# there.
[ "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")" = org.brindlemark.brindlemark ] || fail "metainfo id"
[ "$(ls "$ROOT/usr/share/metainfo")" = org.brindlemark.brindlemark.metainfo.xml ] ||
  fail "metainfo files: $(ls "$ROOT/usr/share/metainfo")"
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$ROOT/usr/share/applications/$launchable" ] || fail "metainfo launchable '$launchable' not packaged"

# The icon at every size of the theme, each a PNG of that size (the width and
# height fields of its header), and the drawing it is rendered from.
for size in 16 24 32 48 64 128 256; do
  icon=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/brindlemark.png
  [ -s "$icon" ] || fail "not in the package: icon ${size}x${size}"
  [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "icon ${size}x${size} is not a PNG"
  want=$(printf '%08x%08x' "$size" "$size")
  [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$want" ] || fail "icon ${size}x${size} has another size"
done
grep -q '<svg' "$ROOT/usr/share/icons/hicolor/scalable/apps/brindlemark.svg" || fail "no scalable icon"

# The man page and the metainfo's release carry the day of the build: the
# day the build last wrote them (or the day before, for a write just past
# midnight), or the day of SOURCE_DATE_EPOCH when that was set.
written=$(stat -c %Y "$BUILD/dated/brindlemark-batch.1") || fail "the build wrote no dated man page"
days="$(date -u -d "@$written" +%F) $(date -u -d "@$((written - 86400))" +%F)"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then days="$days $(date -u -d "@$SOURCE_DATE_EPOCH" +%F)"; fi
man_date=$(gzip -dcf "$ROOT/usr/share/man/man1/brindlemark-batch.1"* | sed -n 's/^\.TH [^ ]* [^ ]* "\([^"]*\)".*/\1/p')
window_man_date=$(gzip -dc "$ROOT/usr/share/man/man1/brindlemark.1.gz" | sed -n 's/^\.TH [^ ]* [^ ]* "\([^"]*\)".*/\1/p')
release_date=$(sed -n 's:.*<release version="1.0" date="\([^"]*\)".*:\1:p' "$metainfo")
for d in "man page:$man_date" "window's man page:$window_man_date" "metainfo release:$release_date"; do
  case " $days " in *" ${d#*:} "*) ;; *) fail "${d%%:*} dated '${d#*:}', not the build's day ($days)" ;; esac
done

# The man pages compressed as Debian's are: gzip -9n, no file name and no
# time in the header (flags 0, time 0), the same bytes from the same page;
# each renders without a warning; the window's page covers its file
# arguments, its settings files and the data directory.
for page in brindlemark brindlemark-batch; do
  gz=$ROOT/usr/share/man/man1/$page.1.gz
  [ ! -e "$ROOT/usr/share/man/man1/$page.1" ] || fail "$page.1 installed uncompressed"
  gzip -t "$gz" || fail "$page.1.gz is not gzip"
  [ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' \n')" = 0000000000 ] || fail "$page.1.gz holds a name or a time"
  [ "$(od -An -tx1 -j8 -N1 "$gz" | tr -d ' \n')" = 02 ] || fail "$page.1.gz not compressed with -9"
  gzip -dc "$gz" | groff -man -Tutf8 -ww -z 2> "$WORK/groff.log" || fail "$page.1: $(cat "$WORK/groff.log")"
  [ ! -s "$WORK/groff.log" ] || fail "$page.1: $(cat "$WORK/groff.log")"
done
gzip -dc "$ROOT/usr/share/man/man1/brindlemark.1.gz" | groff -man -Tutf8 2>/dev/null | col -b > "$WORK/brindlemark.txt"
for want in "brindlemark [FILE]..." "sett.txt" "set.txt" "setb.txt" "setr.txt" "setf.txt" "brindlemark.conf" \
            "data directory" "Data folder…" "Open data folder" "brindlemark-batch(1)"; do
  grep -qF -- "$want" "$WORK/brindlemark.txt" || fail "brindlemark(1) does not mention '$want'"
done

# The copyright file in the machine-readable format: its header, and each
# paragraph that names files with its copyright and its license, whose text
# is there (under the paragraph or in a paragraph of its own).
copyright=$ROOT/usr/share/doc/brindlemark/copyright
[ "$(head -n1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  fail "copyright: no machine-readable header"
awk -v RS= '
  /(^|\n)Files:/ {
    if ($0 !~ /\nCopyright: / || $0 !~ /\nLicense: /) { print "a Files paragraph without Copyright or License"; bad = 1 }
    match($0, /\nLicense: [^\n]*/); name = substr($0, RSTART + 10, RLENGTH - 10); used[name] = 1
    if ($0 ~ /\nLicense: [^\n]*\n /) texts[name] = 1
    next
  }
  /^License: / { match($0, /^License: [^\n]*/); texts[substr($0, 10, RLENGTH - 9)] = 1 }
  END {
    for (name in used) if (!(name in texts)) { print "no text for license " name; bad = 1 }
    exit bad
  }' "$copyright" > "$WORK/copyright.log" || fail "copyright: $(cat "$WORK/copyright.log")"

# The programs find every library they link to on this machine, and the
# command runs from the unpacked root.
for f in brindlemark brindlemark-batch; do
  if ldd "$ROOT/usr/bin/$f" | grep 'not found'; then fail "$f: libraries not found"; fi
done
version=$("$ROOT/usr/bin/brindlemark-batch" --version) || fail "brindlemark-batch --version failed"
[ "$version" = "brindlemark-batch (Brindlemark) 1.0" ] || fail "brindlemark-batch --version: $version"
echo "package: ok ($(basename "$DEB"), $(stat -c %s "$DEB") bytes)"
