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
echo "PASS: $pairs pairs of Windows default builds at once in one folder, each set whole"
