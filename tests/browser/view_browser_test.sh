#!/usr/bin/env bash
# The route viewer's page driven in Chromium through puppeteer-core (view_test.js): the built-in
# scenario's page, and a page with the texts of a scenario that check finds faults in. The
# screenshots are left in the build folder's browser-artefacts/ (looked at, not compared).
# Skipped (77) where Chromium, Node.js or this folder's node_modules (npm ci) are missing.
#   view_browser_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
here=$2/tests/browser
chromium=${CHROMIUM:-/usr/bin/chromium}
if ! command -v node >/dev/null; then echo "skipped: no Node.js"; exit 77; fi
if [ ! -x "$chromium" ]; then echo "skipped: no Chromium at $chromium"; exit 77; fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "skipped: no node_modules in $here (npm ci there, as make test does)"
  exit 77
fi
artefacts=$(dirname "$program")/browser-artefacts
mkdir -p "$artefacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" export "$work/texts" >/dev/null
"$program" compile "$work/texts/Torvel_Dolvera_linea.txt" "$work/texts/Torvel_Dolvera_565-.txt" \
  -o "$work/out" >/dev/null
"$program" view "$work/out" -o "$work/page.html"

# The signal row of line 87 twice: the second one stands on an occupied cell (error 16).
mkdir "$work/faulty"
cp "$work/texts/Torvel_Dolvera_linea.txt" "$work/faulty/"
awk 'NR == 87 { print } { print }' "$work/texts/Torvel_Dolvera_565-.txt" \
  >"$work/faulty/Torvel_Dolvera_565-.txt"
if "$program" compile "$work/faulty/Torvel_Dolvera_linea.txt" \
  "$work/faulty/Torvel_Dolvera_565-.txt" -o "$work/faulty-out" >/dev/null 2>&1; then
  echo "the faulty texts compiled clean"
  exit 1
fi
"$program" view "$work/faulty-out" -o "$work/texts.html" \
  --texts "$work/faulty/Torvel_Dolvera_linea.txt" "$work/faulty/Torvel_Dolvera_565-.txt"

CHROMIUM=$chromium node "$here/view_test.js" "$work/page.html" "$work/texts.html" "$artefacts"
