#!/bin/bash
# The install target puts the window program, its launcher, the icon, the
# desktop entry and the help pages in their usual places, and the launcher
# starts the program in its settings folder.
set -euo pipefail
BUILD=$(dirname "${1:?usage: $0 path/to/brindlemark}")
WORK=$(mktemp -d /tmp/brindlemark-install.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix /usr/local > "$WORK/install.log" || fail "$(cat "$WORK/install.log")"
root=$WORK/stage/usr/local
for f in bin/brindlemark bin/brindlemark-launch bin/brindlemark-batch; do
  [ -x "$root/$f" ] || fail "not installed: $f"
done
for f in share/applications/brindlemark.desktop share/icons/hicolor/32x32/apps/brindlemark.png \
         share/brindlemark/help-en.html share/brindlemark/help-ru.html share/brindlemark/index.html; do
  [ -s "$root/$f" ] || fail "not installed: $f"
done
grep -q '^Exec=brindlemark-launch' "$root/share/applications/brindlemark.desktop" || fail "desktop entry Exec"
grep -q '^Icon=brindlemark$' "$root/share/applications/brindlemark.desktop" || fail "desktop entry Icon"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$root/share/applications/brindlemark.desktop" || fail "desktop entry invalid"
fi
# A 32 x 32 PNG: the width and height fields of its header.
[ "$(od -An -tx1 -j16 -N8 "$root/share/icons/hicolor/32x32/apps/brindlemark.png" | tr -d ' \n')" = 0000002000000020 ] ||
  fail "the icon is not 32 x 32"

# The launcher creates the settings folder and starts the program there.
mkdir -p "$WORK/bin"
cat > "$root/bin/brindlemark" <<'STUB'
#!/bin/sh
pwd > "$WORK_PWD"
STUB
chmod +x "$root/bin/brindlemark"
WORK_PWD=$WORK/pwd XDG_CONFIG_HOME="$WORK/config" "$root/bin/brindlemark-launch"
[ "$(cat "$WORK/pwd")" = "$WORK/config/brindlemark" ] || fail "launcher started in $(cat "$WORK/pwd")"
echo "install: ok"
