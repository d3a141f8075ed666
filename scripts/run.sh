#!/usr/bin/env bash
# Starts Pixelmoth from a build directory: usage scripts/run.sh BUILD_DIR
#
# On a desktop (a DISPLAY that answers) it runs the program. Without one it runs a short, honest
# demonstration on a private X server: a sample picture on the screen, the real program, a
# scripted pick with the pointer as a user would make it, the readouts copied out of the edit box
# through the clipboard, a screenshot of the window, and a clean close.
set -euo pipefail

build=${1:?usage: scripts/run.sh BUILD_DIR}
program="$build/pixelmoth"
if [ ! -x "$program" ]; then
  echo "No program at $program; build it first (make build)." >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$program"
fi

echo "No display answers at DISPLAY='${DISPLAY:-}': running the demonstration on a private X server."

# Places in the window, read from the headers the program and the end-to-end tests take them from:
# `constant FILE NAME` prints the integers of NAME's initialiser (`= 40;` or `{88 + 120 / 2, ...};`),
# each field worked out with the shell's integer arithmetic, which divides as C++ does.
sources=$(cd "$(dirname "$0")/.." && pwd)
constant() {
  local fields
  fields=$(sed -n "s/.*\b$2\b *[={] *\([^;}]*\)[;}].*/\1/p" "$sources/$1" | head -n1)
  [ -n "$fields" ] || { echo "No constant $2 in $1." >&2; exit 1; }
  local IFS=,
  for f in $fields; do printf '%s ' $((f)); done
}
read -r edit_x edit_y <<<"$(constant tests/e2e/PickerControls.h kEditCentre)"
top_band=$(constant ui/WindowLayout.h kTopBand)
reduction=$(constant core/Preview.h PreviewFactor)

width=1024 height=768
work=$(mktemp -d)
screenshot="$(cd "$build" && pwd)/pixelmoth-demo.png"
server_pid= program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# -displayfd picks a free display; -noreset keeps the root picture when the last client leaves.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${width}x${height}x24" 3>"$work/display" 2>/dev/null &
server_pid=$!
for _ in $(seq 100); do
  grep -q . "$work/display" 2>/dev/null && break
  sleep 0.1
done
display_number=$(head -n1 "$work/display")
[ -n "$display_number" ] || { echo "Xvfb did not start." >&2; exit 1; }
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY XAUTHORITY
export XDG_RUNTIME_DIR="$work"

# The sample picture: a smooth four-colour field with three swatches of known colour.
swatches=("150 150 #E63946" "450 300 #2A9D8F" "750 450 #F4A261")
draw=()
for s in "${swatches[@]}"; do
  read -r x y colour <<<"$s"
  draw+=(-fill "$colour" -draw "rectangle $((x - 30)),$((y - 30)) $((x + 29)),$((y + 29))")
done
convert -size "${width}x${height}" xc: -sparse-color Bilinear \
  "0,0 #3A86FF $((width - 1)),0 #FFBE0B 0,$((height - 1)) #8338EC $((width - 1)),$((height - 1)) #06D6A0" \
  "${draw[@]}" -depth 8 "$work/sample.ppm"
# `display` exits with 1 even when it has set the picture; the read-back decides.
display -window root "$work/sample.ppm" || true
differing=$(import -window root -depth 8 ppm:- | compare -metric AE - "$work/sample.ppm" null: 2>&1 || true)
if [ "$differing" != "0" ]; then
  echo "The private screen does not show the sample picture ($differing pixels differ)." >&2
  exit 1
fi
echo "Screen $DISPLAY (${width} x ${height}) shows the sample picture, checked pixel for pixel."

"$program" &
program_pid=$!
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^Pixelmoth$' | head -n1) || true
[ -n "$window" ] || { echo "The Pixelmoth window did not appear." >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "Pixelmoth's window is at ($X, $Y), $WIDTH x $HEIGHT."

# The readout, as a user gets it: select the edit box's text, copy it, paste it elsewhere.
readout() {
  printf '(nothing)' | xclip -selection clipboard -i
  xdotool mousemove $((X + edit_x)) $((Y + edit_y)) click 1 key ctrl+a key ctrl+c
  for _ in $(seq 100); do
    text=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ -n "$text" ] && [ "$text" != "(nothing)" ] && break
    sleep 0.05
  done
  printf '%s' "$text"
}

failures=0
report() {  # what, readout, expected
  local verdict="as expected"
  [ "$2" = "$3" ] || { verdict="EXPECTED $3"; failures=$((failures + 1)); }
  printf '  %-52s %s  (%s)\n' "$1" "$2" "$verdict"
}

echo "Scripted pick: a press over each swatch in the preview, then a drag from the first to the third."
for s in "${swatches[@]}"; do
  read -r x y colour <<<"$s"
  # The preview shows the screen reduced below the band of controls.
  cx=$((x / reduction)) cy=$((y / reduction + top_band))
  xdotool mousemove $((X + cx)) $((Y + cy)) mousedown 1 mouseup 1
  report "press at window point ($cx, $cy), screen ($x, $y):" "$(readout)" "$colour"
done
read -r x1 y1 _ <<<"${swatches[0]}"
read -r x3 y3 colour3 <<<"${swatches[2]}"
xdotool mousemove $((X + x1 / reduction)) $((Y + y1 / reduction + top_band)) mousedown 1 \
  mousemove $((X + x1 / reduction + 40)) $((Y + y1 / reduction + top_band + 20)) \
  mousemove $((X + x3 / reduction)) $((Y + y3 / reduction + top_band)) mouseup 1
report "drag released at screen ($x3, $y3):" "$(readout)" "$colour3"

import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$screenshot"
echo "Screenshot of the window: $screenshot"

kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=
if [ "$status" -ne 0 ]; then
  echo "Pixelmoth ended with exit code $status." >&2
  exit 1
fi
echo "Pixelmoth closed cleanly."
if [ "$failures" -ne 0 ]; then
  echo "$failures readout(s) differed from the sample picture." >&2
  exit 1
fi
