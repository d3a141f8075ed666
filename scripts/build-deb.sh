#!/usr/bin/env bash
# Builds the Debian package the Debian way, with dpkg-buildpackage and the debian/ folder, and puts
# the results (.deb, source package, .changes) into OUTPUT_DIR. dpkg-buildpackage writes them next
# to the tree it builds, so it builds a copy of the tree in a temporary folder.
# DEB_BUILD_OPTIONS passes through (nocheck: no tests at build time).
# Usage: scripts/build-deb.sh [OUTPUT_DIR]   (default: build-deb)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-deb}")
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
work=$(mktemp -d "${TMPDIR:-/tmp}/pixelmoth-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/pixelmoth-$version
mkdir "$tree"

# The project's files as they are now, new ones included, without build folders or other files
# git ignores; from a tree that is no git checkout, everything but the build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$tree"
else
  tar -C "$root" --exclude='./build*' -cf - . | tar -xf - -C "$tree"
fi

profiles=()
case " ${DEB_BUILD_OPTIONS:-} " in *" nocheck "*) profiles=(-Pnocheck) ;; esac
(cd "$tree" && dpkg-buildpackage -us -uc "${profiles[@]}" -j"${JOBS:-$(nproc)}")

mkdir -p "$out"
rm -f "$out"/pixelmoth_* "$out"/pixelmoth-dbgsym_*
find "$work" -maxdepth 1 -type f -name 'pixelmoth*' -exec cp -t "$out" {} +
echo "Built $(ls "$out"/pixelmoth_*.deb)"
