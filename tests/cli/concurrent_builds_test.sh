#!/usr/bin/env bash
# Two runs at once in one folder, end to end through the executable: two default builds in
# one program folder, two compiles of different texts into one folder, each pair started
# together, and inspect reading while compiles alternate. One build at a time holds the
# folder: every set after a pair is one run's whole set, never mixed or gutted, both runs
# exit as they would alone, and a reader never sees a set half replaced.
# Usage: concurrent_builds_test.sh PATH/TO/scenario-compactor SOURCE_DIR [PAIRS]
set -uo pipefail

exe=${1:?usage: concurrent_builds_test.sh EXE SRCDIR [PAIRS]}
pairs=${3:-100}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shellcheck source=tests/cli/checks_lib.sh
source "$(dirname "$0")/checks_lib.sh"

S=Torvel_Dolvera
T=565
compiled=("${S}_linea.dat" "${S}_${T}.sim" "${S}_${T}.dat")
# same_set REFERENCE FOLDER: the compiled files of FOLDER are those of REFERENCE, all three.
same_set() {
  local f
  for f in "${compiled[@]}"; do cmp -s "$1/$f" "$2/$f" || return 1; done
}

# --- two default builds at once in one program folder -----------------------------------------
ref=$scratch/ref
prog=$scratch/prog
mkdir -p "$ref" "$prog"
cp "$exe" "$ref/scenario-compactor"
cp "$exe" "$prog/scenario-compactor"
"$ref/scenario-compactor" 2>/dev/null
check "a default build alone" test $? = 0
listing() { (cd "$1" && ls -A | grep -v '^scenario-compactor' | sort); }
bad_status=0 bad_set=0
for _ in $(seq "$pairs"); do
  rm -f "$prog"/Torvel*
  "$prog/scenario-compactor" 2>>"$scratch/build-err" &
  a=$!
  "$prog/scenario-compactor" 2>>"$scratch/build-err" &
  b=$!
  wait "$a"
  sa=$?
  wait "$b"
  sb=$?
  [ "$sa" = 0 ] && [ "$sb" = 0 ] || { bad_status=$((bad_status + 1)); echo "  statuses $sa $sb" >&2; }
  if [ "$(listing "$prog")" != "$(listing "$ref")" ]; then
    bad_set=$((bad_set + 1))
    echo "  left: $(listing "$prog" | tr '\n' ' ')" >&2
    continue
  fi
  while read -r f; do
    cmp -s "$ref/$f" "$prog/$f" || { bad_set=$((bad_set + 1)); echo "  $f differs" >&2; break; }
  done < <(listing "$ref")
done
check "$pairs pairs of default builds: both exit 0" test "$bad_status" = 0
check "$pairs pairs of default builds: the whole set, neither source text, nothing else" test "$bad_set" = 0
check "two default builds: no debris" no_debris "$prog"
check "a default build that waits says so" grep -q "waiting for another build in the folder" "$scratch/build-err"

# --- two compiles of different texts into one folder ------------------------------------------
A=$scratch/a
B=$scratch/b
"$exe" export "$A" >/dev/null
mkdir -p "$B"
# B differs from A in every compiled file: a background (records), a curve (plan), a gradient
# (cells).
sed -e 's/^sfondo uno,    1/sfondo uno,    2/' -e 's/^curvad1,  1000,  600/curvad1,  1000,  650/' \
  -e 's/^pendenza,  2000,   6/pendenza,  2000,   7/' "$A/${S}_linea.txt" >"$B/${S}_linea.txt"
cp "$A/${S}_${T}-.txt" "$B/"
"$exe" compile "$A/${S}_linea.txt" "$A/${S}_${T}-.txt" -o "$scratch/ref-a" >/dev/null
check "compile A alone" test $? = 0
"$exe" compile "$B/${S}_linea.txt" "$B/${S}_${T}-.txt" -o "$scratch/ref-b" >/dev/null
check "compile B alone" test $? = 0
for f in "${compiled[@]}"; do
  check "A and B differ in $f" test -n "$(cmp "$scratch/ref-a/$f" "$scratch/ref-b/$f" 2>&1)"
done

out=$scratch/out
mkdir -p "$out"
bad_status=0 bad_set=0
for _ in $(seq "$pairs"); do
  "$exe" compile "$A/${S}_linea.txt" "$A/${S}_${T}-.txt" -o "$out" >/dev/null 2>&1 &
  a=$!
  "$exe" compile "$B/${S}_linea.txt" "$B/${S}_${T}-.txt" -o "$out" >/dev/null 2>&1 &
  b=$!
  wait "$a"
  sa=$?
  wait "$b"
  sb=$?
  [ "$sa" = 0 ] && [ "$sb" = 0 ] || { bad_status=$((bad_status + 1)); echo "  statuses $sa $sb" >&2; }
  same_set "$scratch/ref-a" "$out" || same_set "$scratch/ref-b" "$out" || bad_set=$((bad_set + 1))
done
check "$pairs pairs of compiles: both exit 0" test "$bad_status" = 0
check "$pairs pairs of compiles: one run's whole set" test "$bad_set" = 0
check "two compiles: no debris" no_debris "$out"

# --- inspect while compiles alternate ---------------------------------------------------------
# What inspect says of each whole set in the folder (the report names the folder's files).
for v in a b; do
  cp "$scratch/ref-$v"/* "$out/"
  "$exe" inspect "$out" >"$scratch/inspect-$v" 2>/dev/null
done
(
  for i in $(seq "$((pairs / 5))"); do
    for v in A B; do
      d=$A
      [ "$v" = B ] && d=$B
      "$exe" compile "$d/${S}_linea.txt" "$d/${S}_${T}-.txt" -o "$out" >/dev/null 2>&1
    done
  done
  touch "$scratch/compiles-done"
) &
writer=$!
reads=0 mixed=0
while [ ! -e "$scratch/compiles-done" ]; do
  "$exe" inspect "$out" >"$scratch/seen" 2>/dev/null
  s=$?
  reads=$((reads + 1))
  if [ "$s" != 0 ] || ! { cmp -s "$scratch/seen" "$scratch/inspect-a" ||
    cmp -s "$scratch/seen" "$scratch/inspect-b"; }; then
    mixed=$((mixed + 1))
  fi
done
wait "$writer"
echo "inspect read the folder $reads times during $((pairs / 5 * 2)) compiles"
check "inspect during compiles: read at all" test "$reads" -gt 0
check "inspect during compiles: never a mixed set" test "$mixed" = 0

finish "concurrent builds"
