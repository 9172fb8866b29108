# Wine for the Windows tests: one prefix in the build folder, made once
# (about 15 s) and kept, with the shell associations and stand-ins the tests
# need. Source with WINE_BUILD set to the Windows build folder.
: "${WINE_BUILD:?WINE_BUILD: the Windows build folder}"
export WINEPREFIX="$WINE_BUILD/wineprefix"
export WINEDEBUG=-all
# No offers to install Mono or Gecko; the stand-in iexplore.exe before Wine's own.
export WINEDLLOVERRIDES="mscoree,mshtml=;iexplore.exe=n"

# A Unix path as Wine's Z: drive shows it.
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

wine_prepare() {
  if [ ! -f "$WINEPREFIX/brindlemark-ready" ]; then
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    # Debian's Wine does not find its own fonts ("MS Sans Serif" among them).
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    # A fresh prefix knows no program for .txt and .html files.
    wine reg add 'HKCR\.txt' /ve /d txtfile /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCR\.html' /ve /d htmlfile /f </dev/null >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/brindlemark-ready"
  fi
  cp "$WINE_BUILD/record-launch.exe" "$WINEPREFIX/drive_c/windows/system32/iexplore.exe"
}

# A wineserver that outlives single runs, started outside any output pipe
# (Wine's services would hold a test's pipe open, and ctest would wait).
wine_start() {
  # A server left running by an earlier run serves as well.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

wine_stop() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  wineserver -w </dev/null >/dev/null 2>&1 || true
}
