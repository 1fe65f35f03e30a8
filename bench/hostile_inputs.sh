#!/usr/bin/env bash
# Inputs within the limits that are built to cost the most: each case runs as a whole process
# under /usr/bin/time and must end within 5 s and 256 MiB. Run by hand, in a Release build:
#
#   bench/hostile_inputs.sh [PROGRAM]        (default: build/scenario-compactor, as `make` builds it)
#
# The inputs are generated into a scratch folder (about 300 MB), removed at the end unless
# HOSTILE_KEEP=1 is set. The table gives each case's exit status, its wall time, its processor
# time (user and system) and its peak memory, and whether it is within the goals: the time
# goal is judged on the processor time, since on a shared machine the wall time measures the
# neighbours too (on an idle machine the two are the same but for the reading of the files).
# The script fails when a case misses a goal.
set -eu  # no pipefail: the generators end `yes` through a closed pipe

PROGRAM=$(realpath "${1:-build/scenario-compactor}")
MAX_SECONDS=5
MAX_KIB=$((256 * 1024))
TIME=/usr/bin/time
[ -x "$PROGRAM" ] || { echo "no program at $PROGRAM" >&2; exit 2; }
[ -x "$TIME" ] || { echo "this needs $TIME (GNU time)" >&2; exit 2; }

WORK=$(mktemp -d)
[ "${HOSTILE_KEEP:-}" = 1 ] && echo "inputs kept in $WORK" >&2 || trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

LINE=Torvel_Dolvera_linea.txt
TRAIN=Torvel_Dolvera_565-.txt
"$PROGRAM" export base >/dev/null

# The built-in text with rows put before its line matching PATTERN: texts of that name in DIR.
# Rows come from standard input.
insert_before() {  # DIR FILE PATTERN
  mkdir -p "$1"
  cp base/$LINE base/$TRAIN "$1"/
  local at
  at=$(grep -n -m1 -- "$3" "base/$2" | cut -d: -f1)
  { head -n $((at - 1)) "base/$2"; cat; tail -n +"$at" "base/$2"; } >"$1/$2"
}

echo "generating the inputs in $WORK ..." >&2
# 29 million blank rows, then 1000 unknown ones: each warning quotes a row near the end.
{ yes $'\r' | head -n 29000000; yes $'sconosciuta, 1\r' | head -n 1000; } |
  insert_before blank "$TRAIN" '^\[fine\]'
# 2.39 million length rows in the general section.
yes $'lunghezza percorso,358000\r' | head -n 2390000 | insert_before lengths "$LINE" '^progressiva'
# 15 million unknown rows.
yes $'ab\r' | head -n 15000000 | insert_before unknown "$TRAIN" '^\[fine\]'
# 900 rows whose keyword is 65,000 characters long.
KEYWORD=$(head -c 65000 /dev/zero | tr '\0' k)
for _ in $(seq 900); do printf '%s, 1\r\n' "$KEYWORD"; done | insert_before longkey "$TRAIN" '^\[fine\]'
# The compiled files of the built-in scenario with a plan file of the largest size the layout
# allows (two real entries for each metre of the longest model), holding only empty entries.
"$PROGRAM" compile base/$LINE base/$TRAIN -o emptyplan >/dev/null
head -c $((2 * 1007001 * 10)) /dev/zero >emptyplan/Torvel_Dolvera_linea.dat
# A 1,000,000 m line with a curve every metre, compiled.
mkdir -p curves
awk '/^lunghezza percorso/ { print "lunghezza percorso,    1000000\r"; next }
     /^curva/ { next }
     { print }
     /^\[curve\]/ { for (p = 2; p < 999997; ++p) printf "curva%s1, %d, 1\r\n", (p % 2 ? "d" : "s"), p }' \
  base/$LINE >curves/$LINE
cp base/$TRAIN curves/
"$PROGRAM" compile curves/$LINE curves/$TRAIN -o curves/out >/dev/null

CASES=(
  "29M blank rows, 1000 unknown|check blank/$LINE blank/$TRAIN"
  "2.39M length rows|check lengths/$LINE lengths/$TRAIN"
  "2.39M length rows, compile|compile lengths/$LINE lengths/$TRAIN -o lengths/out"
  "15M unknown rows|check unknown/$LINE unknown/$TRAIN"
  "900 keywords of 65000 bytes|check longkey/$LINE longkey/$TRAIN"
  "largest empty plan: inspect|inspect emptyplan"
  "largest empty plan: plot|plot emptyplan -o emptyplan.svg"
  "largest empty plan: decompile|decompile emptyplan -o emptyplan-texts"
  "1000000 m, a curve a metre: decompile|decompile curves/out -o curves/texts"
)

failed=0
printf '%-38s %6s %8s %8s %9s  %s\n' case status wall-s cpu-s "peak MiB" result
for entry in "${CASES[@]}"; do
  name=${entry%%|*}
  args=${entry#*|}
  set +e
  # shellcheck disable=SC2086
  "$TIME" -o time.txt -f '%e %U %S %M' "$PROGRAM" $args >out.txt 2>err.txt
  status=$?
  set -e
  read -r wall user system kib < <(tail -n 1 time.txt)
  cpu=$(echo "$user + $system" | bc -l)
  result=pass
  if awk -v s="$cpu" -v m="$MAX_SECONDS" 'BEGIN { exit !(s > m) }' || [ "$kib" -gt "$MAX_KIB" ]; then
    result=FAIL
    failed=1
  fi
  printf '%-38s %6s %8s %8.2f %9.1f  %s\n' "$name" "$status" "$wall" "$cpu" \
    "$(echo "$kib / 1024" | bc -l)" "$result"
done
echo "goals: each case within $MAX_SECONDS s and $((MAX_KIB / 1024)) MiB ($PROGRAM)"
exit $failed
