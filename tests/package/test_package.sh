#!/bin/bash
# The Debian package made from this build: its name and fields, every file
# in its place under /usr, and the programs running from a scratch root that
# the package was unpacked into.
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
         share/brindlemark/index.html share/man/man1/brindlemark-batch.1; do
  [ -s "$ROOT/usr/$f" ] || fail "not in the package: $f"
done
grep -qx 'Exec=brindlemark-launch' "$ROOT/usr/share/applications/brindlemark.desktop" || fail "desktop entry Exec"

# The programs find every library they link to on this machine, and the
# command runs from the unpacked root.
for f in brindlemark brindlemark-batch; do
  if ldd "$ROOT/usr/bin/$f" | grep 'not found'; then fail "$f: libraries not found"; fi
done
version=$("$ROOT/usr/bin/brindlemark-batch" --version) || fail "brindlemark-batch --version failed"
[ "$version" = "brindlemark-batch (Brindlemark) 1.0" ] || fail "brindlemark-batch --version: $version"
echo "package: ok ($(basename "$DEB"), $(stat -c %s "$DEB") bytes)"
