#!/usr/bin/env bash
# Two Windows default builds started at once in one folder, under Wine: the folder's lock lets
# one build at a time in, so both end as a build alone would, the folder holds the six files
# of the Linux build and neither source text, and the lock file is gone with the last build.
# Usage: wine_two_builds_test.sh WINDOWS-BUILD NATIVE-BUILD SOURCE-DIR [PAIRS]
set -u
# shellcheck source=tests/driver/win32/wine_lib.sh
source "$(dirname "$0")/../../driver/win32/wine_lib.sh"
pairs=${4:-5}
wine_start
unset DISPLAY

linux="$X11_TMP/linux"
windows="$X11_TMP/windows"
mkdir "$linux" "$windows"
cp "$NATIVE_BUILD/scenario-compactor" "$linux/"
cp "$WIN_BUILD/scenario-compactor.exe" "$windows/"
(cd / && timeout 120 "$linux/scenario-compactor" </dev/null >/dev/null 2>&1) ||
  fail "the Linux build failed"
listing() { (cd "$1" && find . ! -name . ! -name 'scenario-compactor*' | sort); }
exe=$(win_path "$windows/scenario-compactor.exe")
for pair in $(seq "$pairs"); do
  rm -f "$windows"/Torvel*
  (cd / && wine_run 120 "$exe" </dev/null >"$X11_TMP/a.out" 2>&1) &
  a=$!
  (cd / && wine_run 120 "$exe" </dev/null >"$X11_TMP/b.out" 2>&1) &
  b=$!
  wait "$a"
  sa=$?
  wait "$b"
  sb=$?
  [ "$sa" = 0 ] && [ "$sb" = 0 ] ||
    fail "pair $pair: statuses $sa and $sb: $(cat "$X11_TMP/a.out" "$X11_TMP/b.out")"
  [ "$(listing "$windows")" = "$(listing "$linux")" ] ||
    fail "pair $pair left other files: $(listing "$windows" | tr '\n' ' ')"
  while read -r f; do
    cmp -s "$linux/$f" "$windows/$f" || fail "pair $pair: $f differs from the Linux build's"
  done < <(listing "$linux")
done

# Two compiles of different texts at once into one folder, through the command line: the set
# left is one run's whole set, and the lock file is gone.
S=Torvel_Dolvera
T=565
A="$X11_TMP/a"
B="$X11_TMP/b"
"$NATIVE_BUILD/scenario-compactor" export "$A" >/dev/null || fail "export failed"
mkdir "$B"
sed -e 's/^sfondo uno,    1/sfondo uno,    2/' -e 's/^pendenza,  2000,   6/pendenza,  2000,   7/' \
  "$A/${S}_linea.txt" >"$B/${S}_linea.txt"
cp "$A/${S}_${T}-.txt" "$B/"
for v in a b; do
  "$NATIVE_BUILD/scenario-compactor" compile "$X11_TMP/$v/${S}_linea.txt" \
    "$X11_TMP/$v/${S}_${T}-.txt" -o "$X11_TMP/ref-$v" >/dev/null || fail "compile $v failed"
done
cli=$(win_path "$WIN_BUILD/scenario-compactor-cli.exe")
out="$X11_TMP/out"
same_set() {
  local f
  for f in "${S}_linea.dat" "${S}_${T}.sim" "${S}_${T}.dat"; do cmp -s "$1/$f" "$2/$f" || return 1; done
}
for pair in $(seq "$pairs"); do
  wine_run 120 "$cli" compile "$(win_path "$A/${S}_linea.txt")" "$(win_path "$A/${S}_${T}-.txt")" \
    -o "$(win_path "$out")" >/dev/null 2>"$X11_TMP/a.err" &
  a=$!
  wine_run 120 "$cli" compile "$(win_path "$B/${S}_linea.txt")" "$(win_path "$B/${S}_${T}-.txt")" \
    -o "$(win_path "$out")" >/dev/null 2>"$X11_TMP/b.err" &
  b=$!
  wait "$a"
  sa=$?
  wait "$b"
  sb=$?
  [ "$sa" = 0 ] && [ "$sb" = 0 ] ||
    fail "compile pair $pair: statuses $sa and $sb: $(cat "$X11_TMP/a.err" "$X11_TMP/b.err")"
  same_set "$X11_TMP/ref-a" "$out" || same_set "$X11_TMP/ref-b" "$out" ||
    fail "compile pair $pair left a mixed set"
  [ -z "$(cd "$out" && find . -name '.*' ! -name .)" ] || fail "left in the folder: $(ls -A "$out")"
done
echo "PASS: $pairs pairs of Windows default builds and of compiles at once in one folder, each set whole"
