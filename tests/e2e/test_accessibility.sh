#!/bin/bash
# The window read as a screen reader reads it, over AT-SPI on a session bus
# of the test's own: the whole accessible tree walked from the application,
# every object asked for all its properties at once (GetAll, as screen
# readers and AT-SPI libraries ask) and one by one, the two answers the
# same; every control and menu item named, in both languages; and the
# program still running at the end.
source "$(dirname "$0")/lib.sh"
BUS_PID=""
stop_bus() {
  # The bus, and what it started (the accessibility bus and its registry).
  [ -n "$BUS_PID" ] && kill -- "-$BUS_PID" 2>/dev/null || true
}
trap 'stop_bus; cleanup' EXIT

start_x
printf '%s' "$APP_DIR/" > "$APP_DIR/sett.txt"

# The accessibility bus's socket goes under the runtime folder (else under
# ~/.cache, by display number, shared with other tests).
setsid env HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK" \
  dbus-daemon --session --nofork --print-address=1 > "$WORK/bus" 2> "$WORK/bus.log" &
BUS_PID=$!
for _ in $(seq 100); do [ -s "$WORK/bus" ] && break; sleep 0.1; done
[ -s "$WORK/bus" ] || fail "no session bus: $(cat "$WORK/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
A11Y=$(busctl --address="$DBUS_SESSION_BUS_ADDRESS" call org.a11y.Bus /org/a11y/bus org.a11y.Bus GetAddress |
  sed -n 's/^s "\(.*\)"$/\1/p')
[ -n "$A11Y" ] || fail "no accessibility bus"
bus() { busctl --address="$A11Y" --timeout=10 "$@"; }

# The program's name on the accessibility bus, once it is registered there.
app_on_bus() {
  local name
  for _ in $(seq 100); do
    for name in $(bus call org.a11y.atspi.Registry /org/a11y/atspi/accessible/root \
                    org.a11y.atspi.Accessible GetChildren 2>/dev/null | grep -o '":[0-9.]*"' | tr -d '"'); do
      [ "$(bus call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
             GetConnectionUnixProcessID s "$name" 2>/dev/null)" = "u $APP_PID" ] && { echo "$name"; return 0; }
    done
    sleep 0.1
  done
  fail "the program is not on the accessibility bus"
}

# Roles that a person reads by their name: each must have one. (The
# window's bevels are frames too, drawn lines that carry no text; the
# window's own name is among the captions checked below.)
NAMED_ROLES='|push button|text|label|menu item|menu|popup menu|dialog|check box|radio button|'

# Walks the tree of the program $1; prints "role<TAB>name" per object.
walk() {
  local app=$1 queue=(/org/a11y/atspi/accessible/root) path all name role children count
  local seen=0 shown=0
  while [ ${#queue[@]} -gt 0 ]; do
    path=${queue[0]}; queue=("${queue[@]:1}")
    seen=$((seen + 1))
    [ $seen -le 2000 ] || fail "more than 2000 objects: the walk goes round"
    all=$(bus call "$app" "$path" org.freedesktop.DBus.Properties GetAll s org.a11y.atspi.Accessible 2>&1) ||
      fail "GetAll on $path: $all"
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended at GetAll on $path"
    case "$all" in *'"Parent" (so) '*) ;; *) fail "GetAll on $path has no parent: $all" ;; esac
    name=$(printf '%s' "$all" | sed -n 's/.*"Name" s \("[^"]*"\).*/s \1/p')
    count=$(printf '%s' "$all" | sed -n 's/.*"ChildCount" i \([0-9]*\).*/\1/p')
    # The window and the application read one property at a time give what
    # GetAll gave.
    if [ $seen -le 2 ]; then
      [ "$(bus get-property "$app" "$path" org.a11y.atspi.Accessible Name)" = "$name" ] ||
        fail "Name of $path read alone differs from GetAll's: $all"
    fi
    role=$(bus call "$app" "$path" org.a11y.atspi.Accessible GetRoleName | sed -n 's/^s "\(.*\)"$/\1/p')
    # busctl writes bytes beyond ASCII as octal escapes (\320).
    name=$(printf '%b' "$(printf '%s' "$name" | sed -n 's/^s "\(.*\)"$/\1/p' | sed 's/\\\([0-7]\{3\}\)/\\0\1/g')")
    printf '%s\t%s\n' "$role" "$name"
    # What a screen reader reads: the objects that show (state 25, SHOWING);
    # a label hidden while it has nothing to say is left alone.
    state=$(bus call "$app" "$path" org.a11y.atspi.Accessible GetState | sed -n 's/^au 2 \([0-9]*\) .*/\1/p')
    showing=$(( ${state:-0} >> 25 & 1 ))
    shown=$((shown + showing))
    if [ "$showing" -eq 1 ] && [[ $NAMED_ROLES == *"|$role|"* ]] && [ -z "$(printf '%s' "$name" | tr -d ' ')" ]; then
      fail "a $role without a name at $path"
    fi
    children=$(bus call "$app" "$path" org.a11y.atspi.Accessible GetChildren) || fail "GetChildren of $path"
    [ "$(printf '%s' "$children" | sed -n 's/^a(so) \([0-9]*\).*/\1/p')" = "$count" ] ||
      fail "GetAll on $path counts $count children, GetChildren: $children"
    for child in $(printf '%s' "$children" | grep -o '"/org/a11y/atspi/accessible/[0-9]*"' | tr -d '"'); do
      queue+=("$child")
    done
  done
  [ "$shown" -gt 10 ] || fail "only $shown objects read as showing: the states were not read"
}

# The tree holds the window, its controls and its whole menu in the
# language shown ($2: captions that must be there, one per line).
check_language() {
  printf '%s' "$1" > "$APP_DIR/set.txt"
  start_app
  wait_window "Brindlemark v1.0" > /dev/null
  local app
  app=$(app_on_bus)
  walk "$app" > "$WORK/tree" || exit 1
  local want
  while IFS= read -r want; do
    grep -qxF "$want" "$WORK/tree" || fail "not read: '$want' in $(cat "$WORK/tree")"
  done <<< "$2"
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true; APP_PID=""
}

check_language e "$(printf '%s\n' \
  $'frame\tBrindlemark v1.0' $'text\tInput field' $'push button\tTIC from input field' \
  $'push button\tCount  TIC' $'label\tInput data from' $'menu item\tChanges since the previous report' \
  $'menu item\tAbout' $'popup menu\tSettings' $'menu item\thttps links: Yes')"
check_language r "$(printf '%s\n' \
  $'frame\tBrindlemark v1.0' $'text\tСтрока ввода' $'push button\tТИЦ из строки ввода' \
  $'label\tИсходные данные' $'menu item\tИзменения с прошлого отчёта' $'menu item\tО программе' \
  $'popup menu\tНастройки')"
echo "accessibility: ok"
