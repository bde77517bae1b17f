#!/usr/bin/env bash
# Saves screenshots of the real main window (Italy, one place, wind and solar tab) at 100 % and
# 200 % scaling into docs/screenshots, drawn on the offscreen platform, in Italian and again in
# English (file names ending in "-en"; the English run takes the default country and place).
#   tools/screenshots.sh [COUNTRY] [PLACE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target orvane-ventoria-screenshots
out="$root/docs/screenshots"
for scale in 1 2; do
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale \
    "$build/shell/orvane-ventoria-screenshots" "$out" "$@"
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale \
    "$build/shell/orvane-ventoria-screenshots" --lang en "$out"
done
