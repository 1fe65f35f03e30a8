#!/usr/bin/env bash
# The last ways a run could lose or leak, end to end through the executable: a reader that
# goes away (SIGPIPE), interrupts early in a default build, a folder where nothing can be
# removed, a JSON object for every outcome, the mode of a replaced file, plot -o onto a
# compiled name, a byte-order mark, names too long for the folder.
# Usage: delivery_edges_test.sh PATH/TO/scenario-compactor SOURCE_DIR
set -uo pipefail

exe=${1:?usage: delivery_edges_test.sh EXE SRCDIR}
scratch=$(mktemp -d)
cleanup() {
  chattr -a "$scratch/append-only" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# shellcheck source=tests/cli/checks_lib.sh
source "$(dirname "$0")/checks_lib.sh"

run() {
  timeout 20 "$exe" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null
  status=$?
}
err_has() { grep -qF -- "$1" "$scratch/err" || { echo "  stderr lacks '$1': $(cat "$scratch/err")" >&2; return 1; }; }
out_has() { grep -qF -- "$1" "$scratch/out" || { echo "  stdout lacks '$1': $(cat "$scratch/out")" >&2; return 1; }; }

S=Torvel_Dolvera
T=565
src=$scratch/src
run export "$src"
line=$src/${S}_linea.txt
train=$src/${S}_${T}-.txt
good=$scratch/good
run compile "$line" "$train" -o "$good"
check "compile" status_is 0

# --- a reader that goes away ---------------------------------------------------------------------

timeout 20 "$exe" plot "$good" 2>"$scratch/err" | head -c 10 >/dev/null
status=${PIPESTATUS[0]}
check "plot | head: status 141" status_is 141
check "plot | head: nothing said" test ! -s "$scratch/err"
# The reader is gone before the compile prints: the set is delivered whole and nothing is left.
o=$scratch/piped
mkdir -p "$o"
for name in "${S}_linea.dat" "${S}_${T}.sim" "${S}_${T}.dat"; do echo "earlier" >"$o/$name"; done
timeout 20 "$exe" compile "$line" "$train" -o "$o" 2>"$scratch/err" | true
status=${PIPESTATUS[0]}
check "compile | true: status 141 or 0" test "$status" = 141 -o "$status" = 0
check "compile | true: no debris" no_debris "$o"
for name in "${S}_linea.dat" "${S}_${T}.sim" "${S}_${T}.dat"; do
  check "compile | true: $name is the new one" same "$good/$name" "$o/$name"
done

# --- interrupts early in a default build -------------------------------------------------------

prog=$scratch/prog
mkdir -p "$prog"
cp "$exe" "$prog/scenario-compactor"
leaks=0
for i in $(seq 0 14); do
  "$prog/scenario-compactor" 2>/dev/null &
  pid=$!
  sleep "0.0$((i / 2))$((i % 2 * 5))"
  kill -INT "$pid" 2>/dev/null
  wait "$pid"
  s=$?
  [ "$s" = 0 ] || [ "$s" = 130 ] || { echo "  status $s" >&2; leaks=$((leaks + 1)); }
  for source in "${S}_linea.txt" "${S}_${T}-.txt"; do
    [ ! -e "$prog/$source" ] || { echo "  $source left after SIGINT at try $i" >&2; leaks=$((leaks + 1)); }
  done
  no_debris "$prog" || leaks=$((leaks + 1))
done
check "SIGINT early in a default build: neither source text nor debris left" test "$leaks" = 0

# Every signal that would end the program and can be caught cleans up as SIGINT does.
o=$scratch/signals
mkdir -p "$o"
leaks=0
for sig in QUIT USR1 USR2 ALRM XCPU; do
  for delay in 0.02 0.06; do
    for name in "${S}_linea.dat" "${S}_${T}.sim" "${S}_${T}.dat"; do echo "earlier" >"$o/$name"; done
    "$exe" compile "$line" "$train" -o "$o" >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -s "$sig" "$pid" 2>/dev/null
    wait "$pid"
    s=$?
    [ "$s" = 0 ] || [ "$s" = $((128 + $(kill -l "$sig"))) ] || { echo "  SIG$sig: status $s" >&2; leaks=$((leaks + 1)); }
    no_debris "$o" || leaks=$((leaks + 1))
    olds=$(grep -lx earlier "$o"/* 2>/dev/null | wc -l)
    [ "$olds" = 0 ] || [ "$olds" = 3 ] || { echo "  SIG$sig: a mixed set" >&2; leaks=$((leaks + 1)); }
  done
done
check "other catchable signals mid-compile: their status, no debris, old or new" test "$leaks" = 0

# --- a folder where nothing can be removed -------------------------------------------------------

ao=$scratch/append-only
mkdir -p "$ao"
cp "$good"/* "$ao/"
if chattr +a "$ao" 2>/dev/null; then
  sed 's/^sfondo uno,    1/sfondo uno,    2/' "$line" >"$scratch/${S}_linea.txt"
  run compile "$scratch/${S}_linea.txt" "$train" -o "$ao"
  check "append-only folder: status 3" status_is 3
  check "append-only folder: the set is the earlier one" same "$good/${S}_${T}.sim" "$ao/${S}_${T}.sim"
  unnamed=0
  while read -r f; do
    grep -qF "$ao/$f: could not be removed" "$scratch/err" || { echo "  $f left without a word" >&2; unnamed=$((unnamed + 1)); }
  done < <(cd "$ao" && find . -maxdepth 1 -name '.?*' -printf '%f\n')
  check "append-only folder: every file left is named" test "$unnamed" = 0
  chattr -a "$ao"
else
  echo "append-only folder: not tried (chattr +a needs root and a file system that has it)"
fi

# --- one JSON object for every outcome -----------------------------------------------------------

json_status() {  # the exitStatus of the one JSON object on stdout
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["exitStatus"])' "$scratch/out" 2>/dev/null
}
run compile --json "$scratch/missing_linea.txt" "$train"
check "--json, exit 3: status" status_is 3
check "--json, exit 3: its object" test "$(json_status)" = 3
check "--json, exit 3: the file fault in it" out_has "missing_linea.txt"
check "--json, exit 3: its reason" out_has "cannot open: No such file or directory"
run check --json "$line" "$train" -Wno-such
check "--json, exit 64: status" status_is 64
check "--json, exit 64: its object" test "$(json_status)" = 64
run compile --json "$line" "$train" --bogus
check "--json, bad option: its object" test "$(json_status)" = 64
printf '\x81' >>"$scratch/${S}_linea.txt"
cp "$scratch/${S}_linea.txt" "$scratch/bad_linea.txt"
cp "$train" "$scratch/bad_${T}-.txt"
run compile --json --input-encoding utf-8 "$scratch/bad_linea.txt" "$scratch/bad_${T}-.txt" -o "$scratch/bad"
check "--json, exit 65: status" status_is 65
check "--json, exit 65: its object" test "$(json_status)" = 65
run inspect --json "$scratch/nowhere"
check "inspect --json, exit 3: its object" test "$(json_status)" = 3

# --- a replaced file keeps its mode --------------------------------------------------------------

m=$scratch/mode
cp -r "$good" "$m"
chmod 600 "$m/${S}_${T}.sim"
chmod 640 "$m/${S}_${T}.dat"
run compile "$line" "$train" -o "$m"
check "compile over a 0600 file" status_is 0
check "the record file is still 0600" test "$(stat -c %a "$m/${S}_${T}.sim")" = 600
check "the cell file is still 0640" test "$(stat -c %a "$m/${S}_${T}.dat")" = 640

# --- plot -o onto a compiled name of the scenario it draws ----------------------------------------

p=$scratch/plot
cp -r "$good" "$p"
for case in "${S}_${T}.dat:${S}_${T}.sim" "${S}_linea.dat:${S}_${T}.dat" "${S}_linea.dat:${S}_9.sim" \
  "${S}_${T}.sim:${S}_linea.dat"; do
  from=${case%%:*}
  to=${case#*:}
  [ -e "$p/$to" ] && cp "$p/$to" "$scratch/kept" || rm -f "$scratch/kept"
  run plot "$p/$from" -o "$p/$to"
  check "plot $from -o $to: refused" status_is 64
  check "plot $from -o $to: says why" err_has "the plot is drawn from; choose another -o"
  if [ -e "$scratch/kept" ]; then
    check "plot $from -o $to: kept" same "$scratch/kept" "$p/$to"
  else
    check "plot $from -o $to: nothing written" absent "$p/$to"
  fi
done
run plot "$p/${S}_${T}.dat" -o "$p/line.svg"
check "plot -o another name: drawn" status_is 0

# --- a byte-order mark under --input-encoding utf-8 -------------------------------------------------

bom=$scratch/bom
mkdir -p "$bom"
{ printf '\xef\xbb\xbf'; cat "$line"; } >"$bom/${S}_linea.txt"
{ printf '\xef\xbb\xbf'; cat "$train"; } >"$bom/${S}_${T}-.txt"
run compile --input-encoding utf-8 "$bom/${S}_linea.txt" "$bom/${S}_${T}-.txt" -o "$bom/out"
check "BOM under utf-8: compiled" status_is 0
for name in "${S}_linea.dat" "${S}_${T}.sim" "${S}_${T}.dat"; do
  check "BOM under utf-8: $name as without it" same "$good/$name" "$bom/out/$name"
done

# --- names too long for the folder -----------------------------------------------------------------

long=$(printf 'L%.0s' $(seq 230))
run compile "$line" "$train" --scenario "$long" --train-number 565 -o "$scratch/long"
check "230-character scenario name: usage error" status_is 64
check "230-character scenario name: names the limit" err_has "takes file names of at most 228 bytes"
check "230-character scenario name: nothing written" test -z "$(ls -A "$scratch/long" 2>/dev/null)"
run decompile "$good" -o "$scratch/long-texts" --scenario "$long" --train-number 565
check "decompile to a 230-character name: usage error" status_is 64

finish "delivery edges"
