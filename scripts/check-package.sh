#!/usr/bin/env bash
# Checks the Debian package as a distribution and a user meet it: lintian on the package, then
# installs it with apt-get, validates the installed desktop entry and metainfo, looks at the icons,
# renders the manual page, runs the installed program through one end-to-end pick on a private X
# server, purges it and looks for anything of it left behind. Installing needs root.
# Usage: scripts/check-package.sh PACKAGE_DIR E2E_TEST_PROGRAM
#   PACKAGE_DIR: what scripts/build-deb.sh made; E2E_TEST_PROGRAM: pixelmoth_e2e_tests of a build.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 PACKAGE_DIR E2E_TEST_PROGRAM" >&2; exit 2; }
packages=$(realpath "$1")
e2e=$(realpath "$2")
app_id=io.github.pixelmoth.Pixelmoth
icon_sizes=(16 24 32 48 64 128 256)
# The one end-to-end case this check runs: the window appears, one pick reads back exact, and
# closing the window ends the program cleanly.
pick_case='Xvfb/Picker.PickShowsTheExactScreenPixelAndMovesTheMagnifier/Openbox1024x768'

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo; echo "== $*"; }

shopt -s nullglob
debs=("$packages"/pixelmoth_*.deb)
changes=("$packages"/pixelmoth_*.changes)
[ ${#debs[@]} -eq 1 ] && [ ${#changes[@]} -eq 1 ] || fail "expected one pixelmoth .deb and one .changes in $packages"
deb=${debs[0]}

step "lintian $(basename "${changes[0]}") (source and binary packages)"
lintian --fail-on error,warning --display-info --show-overrides "${changes[0]}" || fail "lintian reports errors or warnings"
echo "lintian: no errors, no warnings"

if [ "$(id -u)" -ne 0 ]; then
  echo "Installing the package needs root: run $0 as root (or make test-package as root)." >&2
  exit 1
fi
if dpkg-query -W -f='${Status}' pixelmoth 2>/dev/null | grep -q 'installed'; then
  fail "pixelmoth is already installed here; this check installs and purges it, so remove it first"
fi

step "apt-get install $deb"
export DEBIAN_FRONTEND=noninteractive
purge() { apt-get purge -y -qq pixelmoth >/dev/null 2>&1 || true; }
trap purge EXIT
# Some minimal images tell dpkg to leave manual pages out; this check needs the one it reads.
apt-get install -y -qq -o DPkg::Options::=--path-include=/usr/share/man/man1/pixelmoth.1.gz "$deb"
mapfile -t owned < <(dpkg -L pixelmoth)
printf '%s\n' "${owned[@]}"
[ -x /usr/bin/pixelmoth ] || fail "/usr/bin/pixelmoth is not there"

step "desktop-file-validate /usr/share/applications/$app_id.desktop"
desktop-file-validate "/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
echo "valid"

step "appstreamcli validate --no-net /usr/share/metainfo/$app_id.metainfo.xml"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

step "icons"
for size in "${icon_sizes[@]}"; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  # A PNG's width and height are the two big-endian words after its signature and chunk header.
  read -r width height < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$icon is $width x $height"
  echo "$icon: $width x $height"
done

step "man pixelmoth"
page=$(MANWIDTH=80 man --warnings pixelmoth 2>"$packages/man-warnings.txt" | col -bx) || fail "man pixelmoth"
[ ! -s "$packages/man-warnings.txt" ] || { cat "$packages/man-warnings.txt"; fail "man reports warnings"; }
echo "$page" | head -n 8
grep -q 'takes no options' <<<"$page" || fail "the rendered page lacks its OPTIONS section"

step "the installed program on a private X server"
PIXELMOTH_E2E_PROGRAM=/usr/bin/pixelmoth "$e2e" --gtest_filter="$pick_case" || fail "end-to-end pick with /usr/bin/pixelmoth"

step "apt-get purge pixelmoth"
trap - EXIT
apt-get purge -y -qq pixelmoth
! dpkg-query -W -f='${Status}' pixelmoth 2>/dev/null | grep -q 'installed' || fail "pixelmoth still installed"
left=()
for path in "${owned[@]}"; do
  [ "$path" != "/." ] || continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  # Shared folders stay for their other owners.
  if [ -d "$path" ] && ! [ -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
  left+=("$path")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
echo "none of its ${#owned[@]} paths left but shared folders"
echo
echo "package checks passed"
