#!/usr/bin/env bash
# Neovim, headless, drives the language server on the exported built-in texts with one fault
# (nvim_lsp_test.lua): diagnostics, hover, inlay hints and formatting, whose text compiles to
# the same bytes. Skipped (77) where Neovim is missing.
set -euo pipefail
exe=$1
src=$2
command -v nvim >/dev/null || { echo "nvim_lsp_test: no nvim here" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$exe" export "$work/t" >/dev/null
# The first signal row twice: the second lands on an occupied cell.
first='segnale,    113050,   2, 4, 0,  0, 0,    0,  0,0,0, 0'
awk -v row="$first" '{ print } $0 == row "\r" && !twice { print; twice = 1 }' \
  "$work/t/Torvel_Dolvera_565-.txt" >"$work/twice.txt"
mv "$work/twice.txt" "$work/t/Torvel_Dolvera_565-.txt"
row=$(grep -n -F "$first" "$work/t/Torvel_Dolvera_565-.txt" | sed -n 2p | cut -d: -f1)
mkdir -p "$work/t/formatted"
cp "$work/t/Torvel_Dolvera_linea.txt" "$work/t/formatted/"
SC_EXE=$exe SC_DIR=$work/t SC_ROW=$row SC_SOURCE=$src \
  timeout 120 nvim --headless --clean -n -S "$src/tests/lsp/nvim_lsp_test.lua" </dev/null
# The formatted text compiles to the bytes of the text as it was.
"$exe" compile "$work/t/Torvel_Dolvera_linea.txt" "$work/t/Torvel_Dolvera_565-.txt" -o "$work/a" >/dev/null 2>&1 || true
"$exe" compile "$work/t/formatted/Torvel_Dolvera_linea.txt" \
  "$work/t/formatted/Torvel_Dolvera_565-.txt" -o "$work/b" >/dev/null 2>&1 || true
for f in Torvel_Dolvera_565.sim Torvel_Dolvera_565.dat Torvel_Dolvera_linea.dat; do
  cmp "$work/a/$f" "$work/b/$f"
done
grep -q -F 'segnale, 113050, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0' "$work/t/formatted/Torvel_Dolvera_565-.txt"
echo "nvim_lsp_test: passed"
