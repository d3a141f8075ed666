#!/usr/bin/env bash
# Makes a fresh Wine prefix for the tests (about 9 seconds).
# Usage: scripts/wine-prefix.sh DIRECTORY
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIRECTORY" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$1"
mkdir -p "$(dirname "$1")"
"$here/wine-display.sh" "$1" sh -c 'wineboot --init && wineserver --wait'
