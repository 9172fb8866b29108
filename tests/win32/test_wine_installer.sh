#!/bin/bash
# The per-user installer under Wine, as a user runs it: a silent install
# (/S) puts the shipped files into the user's programs folder, lists the
# uninstaller among the installed programs and makes a Start-menu shortcut to
# brindlemark.exe whose "Start in" folder is the user's application-data
# folder for Brindlemark; the program started through that shortcut finds
# the settings kept there; "Open with" for .htm, .html, .txt and .rtf and a
# "Send To" shortcut, and the registered command run on a page starts the
# program in the settings folder; a silent uninstall leaves nothing of the
# program and every file of the user's. Once in English, once in Russian (the
# shortcut's description in the system's language).
WINE_BUILD=${2:?usage: $0 brindlemark-setup-x86_64.exe WINDOWS_BUILD_DIR}
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/wine_lib.sh"
source "$(dirname "$0")/wine_window_lib.sh"
SETUP=$BIN
# Wine would copy Start-menu shortcuts into this machine's own menus.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brindlemark'
OPEN_WITH_KEY='HKCU\Software\Classes\Applications\brindlemark.exe'

start_wine_display

# The user's folders as Windows names them, and where they lie here.
winenv() { wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r\n'; }
unixpath() { realpath -m "$(winepath -u "$1" 2>/dev/null)"; }
INSTALL_WIN="$(winenv LOCALAPPDATA)\\Programs\\Brindlemark"
SETTINGS_WIN="$(winenv APPDATA)\\Brindlemark"
SHORTCUT_WIN="$(winenv APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Brindlemark.lnk"
SENDTO_WIN="$(winenv APPDATA)\\Microsoft\\Windows\\SendTo\\Brindlemark.lnk"
INSTALL=$(unixpath "$INSTALL_WIN")
SETTINGS=$(unixpath "$SETTINGS_WIN")
SHORTCUT=$(unixpath "$SHORTCUT_WIN")
[ -n "$INSTALL" ] && [ -n "$SETTINGS" ] && [ -n "$SHORTCUT" ] || fail "no user folders in the Wine prefix"

# Whatever an earlier run that failed half-way left in the shared prefix.
rm -rf "$INSTALL" "$SETTINGS" "$SHORTCUT" "$(unixpath "$SENDTO_WIN")"
wine reg delete "$UNINSTALL_KEY" /f </dev/null >/dev/null 2>&1 || true
wine reg delete "$OPEN_WITH_KEY" /f </dev/null >/dev/null 2>&1 || true

# The value $2 of the key $1 ("" for the key's default value).
key_value() {
  if [ -z "$2" ]; then
    wine reg query "$1" /ve </dev/null 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'
  else
    wine reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
  fi
}
key_exists() { wine reg query "$1" </dev/null >/dev/null 2>&1; }

# "Open with" for the four types and "Send To", both starting the program in
# the settings folder.
check_open_with() {
  local command ext
  command=$(key_value "$OPEN_WITH_KEY\\shell\\open\\command" "")
  [ "$command" = "\"$INSTALL_WIN\\brindlemark.exe\" \"--settings-folder=$SETTINGS_WIN\" \"%1\"" ] ||
    fail "Open with: command '$command'"
  for ext in .htm .html .txt .rtf; do
    key_exists "HKCU\\Software\\Classes\\$ext\\OpenWithList\\brindlemark.exe" || fail "Open with: no $ext"
    wine reg query "HKCU\\Software\\Classes\\$ext\\OpenWithProgids" /v Brindlemark.Source </dev/null >/dev/null 2>&1 ||
      fail "Open with: no $ext progid"
    # Never the types' default program.
    case "$(key_value "HKCU\\Software\\Classes\\$ext" "")" in
      "" | "(value not set)") ;;
      *) fail "$ext: a default program was set" ;;
    esac
  done
  wine "$WINE_BUILD/read-shortcut.exe" "$SENDTO_WIN" </dev/null > "$WORK/sendto" 2>/dev/null ||
    fail "no Send To shortcut $SENDTO_WIN"
  tr -d '\r' < "$WORK/sendto" | head -2 > "$WORK/sendto.txt"
  printf '%s\n' "target=$INSTALL_WIN\\brindlemark.exe" "folder=$SETTINGS_WIN" > "$WORK/sendto.want"
  diff "$WORK/sendto.want" "$WORK/sendto.txt" > "$WORK/diff" || fail "the Send To shortcut: $(cat "$WORK/diff")"
}
check_no_open_with() {
  local ext
  ! key_exists "$OPEN_WITH_KEY" || fail "Open with: the program's key is left"
  ! key_exists "HKCU\\Software\\Classes\\Brindlemark.Source" || fail "Open with: the progid is left"
  for ext in .htm .html .txt .rtf; do
    ! key_exists "HKCU\\Software\\Classes\\$ext\\OpenWithList\\brindlemark.exe" || fail "Open with: $ext is left"
    ! wine reg query "HKCU\\Software\\Classes\\$ext\\OpenWithProgids" /v Brindlemark.Source </dev/null >/dev/null 2>&1 ||
      fail "Open with: the $ext progid is left"
  done
}

reg_value() {
  wine reg query "$UNINSTALL_KEY" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# Installs silently under the locale $1 and checks what the installer put in
# place; the shortcut's description must be $2.
install_and_check() {
  LANG=$1 wine "$SETUP" /S </dev/null >> "$WORK/app.log" 2>&1 || fail "the installer failed"
  # The shipped files, byte for byte, and the uninstaller beside them.
  diff -r -x uninstall.exe "$WINE_BUILD/stage/Brindlemark" "$INSTALL" > "$WORK/diff" ||
    fail "installed files differ from the shipped ones: $(cat "$WORK/diff")"
  [ -f "$INSTALL/uninstall.exe" ] || fail "no uninstaller"
  [ -d "$SETTINGS" ] || fail "no settings folder $SETTINGS_WIN"

  wine "$WINE_BUILD/read-shortcut.exe" "$SHORTCUT_WIN" </dev/null > "$WORK/shortcut" 2>/dev/null ||
    fail "no shortcut $SHORTCUT_WIN"
  tr -d '\r' < "$WORK/shortcut" > "$WORK/shortcut.txt"
  printf '%s\n' "target=$INSTALL_WIN\\brindlemark.exe" "folder=$SETTINGS_WIN" "arguments=" \
    "description=$2" > "$WORK/shortcut.want"
  diff "$WORK/shortcut.want" "$WORK/shortcut.txt" > "$WORK/diff" || fail "the shortcut: $(cat "$WORK/diff")"

  [ "$(reg_value DisplayName)" = Brindlemark ] || fail "installed programs: DisplayName '$(reg_value DisplayName)'"
  [ "$(reg_value DisplayVersion)" = 1.0 ] || fail "installed programs: DisplayVersion '$(reg_value DisplayVersion)'"
  [ "$(reg_value UninstallString)" = "\"$INSTALL_WIN\\uninstall.exe\"" ] ||
    fail "installed programs: UninstallString '$(reg_value UninstallString)'"
  check_open_with
}

# Uninstalls silently and checks that nothing of the program is left and
# that the user's files are as they were.
uninstall_and_check() {
  find "$SETTINGS" "$WORK/data" -type f -exec md5sum {} + | sort > "$WORK/user-files"
  wine "$INSTALL/uninstall.exe" /S </dev/null >> "$WORK/app.log" 2>&1 || fail "the uninstaller failed"
  # The uninstaller runs on from a copy of itself in the temporary folder:
  # wait (a minute at most) for its last steps, the folder and the entry.
  for _ in $(seq 600); do
    if [ ! -e "$INSTALL" ] && ! wine reg query "$UNINSTALL_KEY" </dev/null >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  [ ! -e "$INSTALL" ] || fail "the program's folder is left: $(find "$INSTALL")"
  [ ! -e "$SHORTCUT" ] || fail "the shortcut is left"
  if wine reg query "$UNINSTALL_KEY" </dev/null >/dev/null 2>&1; then fail "still among the installed programs"; fi
  find "$SETTINGS" "$WORK/data" -type f -exec md5sum {} + | sort | diff "$WORK/user-files" - > "$WORK/diff" ||
    fail "the user's files changed: $(cat "$WORK/diff")"
  find "$(realpath "$WINEPREFIX/drive_c")" -iname '*brindlemark*' ! -path "$SETTINGS" > "$WORK/left"
  [ ! -s "$WORK/left" ] || fail "left behind: $(cat "$WORK/left")"
  check_no_open_with
}

# While the program runs, neither the installer nor the uninstaller touches
# its files (NSIS would stop at "Error opening file for writing" half-way):
# silent, both end with status 2 and leave everything as it was.
refused_while_running() {
  local code=0
  wine "$SETUP" /S </dev/null >> "$WORK/app.log" 2>&1 || code=$?
  [ "$code" -eq 2 ] || fail "the installer ran while the program runs (status $code)"
  wine "$INSTALL/uninstall.exe" /S </dev/null >> "$WORK/app.log" 2>&1 || true
  # The uninstaller goes on from a copy of itself in the temporary folder:
  # its status is that copy's, and the copy ends by itself.
  for _ in $(seq 30); do pgrep -f 'Un_A\.exe' > /dev/null && break; sleep 0.1; done
  for _ in $(seq 600); do pgrep -f 'Un_A\.exe' > /dev/null || break; sleep 0.1; done
  ! pgrep -f 'Un_A\.exe' > /dev/null || fail "the uninstaller did not end"
  diff -r -x uninstall.exe "$WINE_BUILD/stage/Brindlemark" "$INSTALL" > "$WORK/diff" ||
    fail "files changed while the program runs: $(cat "$WORK/diff")"
  [ -f "$INSTALL/uninstall.exe" ] && [ -f "$SHORTCUT" ] || fail "the uninstaller removed files while the program runs"
  [ "$(reg_value DisplayName)" = Brindlemark ] || fail "the uninstaller removed the entry while the program runs"
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
}

mkdir -p "$WORK/data"
printf 'http://a.ru/\r\n' > "$WORK/data/indata.txt"

install_and_check en_US.UTF-8 "Look up the Yandex TIC of web sites and build TIC reports from lists of links"
# The user's settings in the shortcut's folder: the program started through
# the shortcut finds them (else it would ask for the data file), and writes
# nothing into its own folder.
printf '%s\\' "$(winpath "$WORK/data")" > "$SETTINGS/sett.txt"
printf 'e' > "$SETTINGS/set.txt"
printf '0' > "$SETTINGS/setb.txt"
printf '0' > "$SETTINGS/setr.txt"
# Started as the shortcut starts it, from what the shortcut holds (Wine's
# "start" of a .lnk does not wait for the program it starts).
target=$(sed -n 's/^target=//p' "$WORK/shortcut.txt")
folder=$(sed -n 's/^folder=//p' "$WORK/shortcut.txt")
(cd "$(unixpath "$folder")" && exec wine "$target" </dev/null >> "$WORK/app.log" 2>&1) &
APP_PID=$!
wait_window "Brindlemark v1.0" > /dev/null
refused_while_running
wine "$WINE_BUILD/ask-to-close.exe" "Brindlemark v1.0" </dev/null >/dev/null 2>&1 || fail "could not ask the window to close"
for _ in $(seq 300); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
wait_exit
diff -r -x uninstall.exe "$WINE_BUILD/stage/Brindlemark" "$INSTALL" > "$WORK/diff" ||
  fail "the program wrote into its own folder: $(cat "$WORK/diff")"

# "Open with" on a page, as the shell starts it: in the page's folder, with
# the registered command. The window works in the settings folder (its
# data directory there) and runs Count TIC on the page.
printf 'http://b.ru/\r\n' > "$WORK/page.htm"
(cd "$WORK" && exec env PATH="$WORK/bin:$PATH" wine "$INSTALL_WIN\\brindlemark.exe" "--settings-folder=$SETTINGS_WIN" \
   "$(winpath "$WORK/page.htm")" </dev/null >> "$WORK/app.log" 2>&1) &
APP_PID=$!
wait_window "Brindlemark v1.0" > /dev/null
wait_launches 1
expect_bytes "$WORK/data/outdata.txt" 'b.ru\r\n'
wine "$WINE_BUILD/ask-to-close.exe" "Brindlemark v1.0" </dev/null >/dev/null 2>&1 || fail "could not ask the window to close"
for _ in $(seq 300); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
wait_exit
[ ! -e "$WORK/sett.txt" ] || fail "settings written in the page's folder"
uninstall_and_check

install_and_check ru_RU.UTF-8 "Определение ТИЦ Яндекса для сайтов и отчёты о ТИЦ по спискам ссылок"
uninstall_and_check
echo "windows installer: ok"
