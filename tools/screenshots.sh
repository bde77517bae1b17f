#!/usr/bin/env bash
# Saves screenshots of the real main window (Italy, one place: wind, solar and physical tab, the
# wind map, the card, the sheet) at 100 % and 200 % scaling into docs/screenshots, drawn on the
# offscreen platform, in Italian and again in English (file names ending in "-en"; the English
# run takes the default country and place), and pictures of the report's pages in both languages
# (pdftoppm, from poppler-utils).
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

# The report's three pages (Roma), as a PDF reader shows them.
cmake --build "$build" --target ventoria-estimate
pdf=$(mktemp -d)
trap 'rm -rf "$pdf"' EXIT
for lang in it en; do
  "$build/cli/ventoria-estimate" --lang $lang --place "Roma (RM)" --pdf "$pdf/report.pdf" >/dev/null
  pdftoppm -r 80 -png "$pdf/report.pdf" "$pdf/report"
  suffix=$([ $lang = en ] && printf '%s' -en || true)
  for page in 1 2 3; do
    mv "$pdf/report-$page.png" "$out/report$suffix-$page.png"
  done
done
