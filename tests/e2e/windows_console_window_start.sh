#!/usr/bin/env bash
# Starts pairconv.exe as Explorer starts it, in a console window of its own
# (Wine's start /wait, under Xvfb), types the count into that window, and
# requires the window to stay, saying so in its title, with the data
# converted, until Enter closes it; started from cmd in a new console, it
# must end by itself.
# Usage: windows_console_window_start.sh LOADER PAIRCONV_EXE
# Skipped (status 77) without Wine's LOADER, xvfb-run and the xauth it runs
# (packages xvfb and xauth) or xdotool. It runs in a Wine prefix of its own, WINEPREFIX-window (made
# once), whose wineserver it stops first: a server that some program started
# without a display draws no window, and the suite's server is such a one.
set -euo pipefail
loader=$1
exe=$2
for needed in "$loader" "$exe"; do
  [ -e "$needed" ] || { echo "SKIPPED: no $needed"; exit 77; }
done
for tool in xvfb-run xauth xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool (apt-get install xvfb xauth xdotool)"; exit 77; }
done
if [ -z "${PAIRCONV_ON_XVFB:-}" ]; then
  PAIRCONV_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}-window WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver
"$wineserver" -k 2>/dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
work=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A data folder with two pairs and the program in it, as a problem setter
# unpacks the ZIP next to the data: the window's title is the program's path,
# so this folder's name finds it.
folder() {
  local dir
  dir=$(mktemp -d "$work/data-XXXXXX")
  for n in 1 2; do
    echo "data of $n.in" >"$dir/$n.in"
    echo "data of $n.ans" >"$dir/$n.ans"
  done
  cp "$exe" "$dir/pairconv.exe"
  echo "$dir"
}
converted() {
  local dir=$1
  [ -f "$dir/.1.in" ] && [ -f "$dir/.1.out" ] && [ -f "$dir/.2.in" ] && [ -f "$dir/.2.out" ] &&
    [ "$(tr -d '\r' <"$dir/.info")" = $'2\n1000' ]
}

# A window of its own: held until Enter.
dir=$(folder)
(cd "$dir" && exec "$loader" start /wait pairconv.exe) &
started=$!
window=$(xdotool search --sync --name "$(basename "$dir")" | head -n 1)
echo "a window of its own: $(xdotool getwindowname "$window")"
xdotool windowfocus --sync "$window"
xdotool type 2
xdotool key Return
# pairconv names the wait in the title once the keys typed ahead are gone.
xdotool search --sync --name 'Press Enter to close this window' >/dev/null
echo "held: $(xdotool getwindowname "$window")"
converted "$dir" || fail "the data is not converted while the window waits: $(ls -A "$dir")"
if [ -n "${PAIRCONV_SCREENSHOT:-}" ]; then
  import -window root "$PAIRCONV_SCREENSHOT"
fi
xdotool key Return
status=0
wait "$started" || status=$?
[ "$status" -eq 0 ] || fail "start /wait pairconv.exe ended with status $status"
! xdotool search --name "$(basename "$dir")" >/dev/null || fail "the window is still there after Enter"
echo "closed by Enter, status 0"

# A new console that cmd shares: pairconv ends by itself, and so does cmd.
dir=$(folder)
(cd "$dir" && "$loader" start /wait cmd /c pairconv.exe -c 2) || fail "cmd /c pairconv.exe -c 2 failed"
converted "$dir" || fail "cmd /c pairconv.exe -c 2 converted nothing: $(ls -A "$dir")"
echo "started from cmd: not held"
