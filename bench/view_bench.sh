#!/usr/bin/env bash
# The route viewer's figures: the built-in scenario's page and the page of a generated
# 1,000,000 m route (sc_generated_texts), measured in headless Chromium by view_bench.js.
#   bench/view_bench.sh [BUILD]     (BUILD: the build folder, build/ by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
program=$build/scenario-compactor
cmake --build "$build" --target scenario-compactor sc_generated_texts >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" export "$work/texts" >/dev/null
"$program" compile "$work/texts/Torvel_Dolvera_linea.txt" "$work/texts/Torvel_Dolvera_565-.txt" \
  -o "$work/out" >/dev/null
"$program" view "$work/out" -o "$work/built-in.html"
"$build/bench/sc_generated_texts" 1000000 "$work/long"
"$program" compile "$work/long/Torvel_Dolvera_linea.txt" "$work/long/Torvel_Dolvera_565-.txt" \
  -o "$work/long-out" >/dev/null 2>&1
"$program" view "$work/long-out" -o "$work/long.html"
node "$here/view_bench.js" "built-in (358 km)=$work/built-in.html" \
  "generated 1,000,000 m=$work/long.html"
