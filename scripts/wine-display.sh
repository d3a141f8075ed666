#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, 1024 x 768, 24 bits) under openbox, with Wine set up
# for tests: the given prefix, no debug output, no prompts to install Mono or Gecko. Wine without a
# window manager stalls for seconds on off-screen moves and window destruction; under openbox it
# does not. Stops the prefix's Wine processes, openbox and the server afterwards.
# Usage: scripts/wine-display.sh WINEPREFIX COMMAND [ARGUMENT...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 WINEPREFIX COMMAND [ARGUMENT...]" >&2; exit 2; }
export WINEPREFIX=$1
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

scratch=$(mktemp -d)
server=
manager=
finish() {
  wineserver -k 2>/dev/null || true
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$scratch"
}
trap finish EXIT

mkfifo "$scratch/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" >/dev/null 2>&1 &
server=$!
read -r number <"$scratch/display"
export DISPLAY=":$number"
openbox >/dev/null 2>&1 &
manager=$!
# Windows mapped before openbox manages the screen would keep no frame.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

"$@"
