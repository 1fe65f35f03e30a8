#!/usr/bin/env bash
# The VS Code extension's TextMate grammar on the built-in texts, through vscode-tmgrammar-test:
# every header, keyword, first number and station name of both texts gets its scope. Skipped
# (77) without Node.js or without the extension's packages (`npm ci` in editors/vscode).
set -euo pipefail
exe=$1
src=$2
ext=$src/editors/vscode
runner=$ext/node_modules/.bin/vscode-tmgrammar-test
command -v node >/dev/null || { echo "vscode_grammar_test: no node here" >&2; exit 77; }
[ -x "$runner" ] || { echo "vscode_grammar_test: run npm ci in editors/vscode" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$exe" export "$work" >/dev/null
# Each line of a text, then the assertions on it ("#" starts an assertion line here; such
# lines are not read as text).
for text in Torvel_Dolvera_linea.txt Torvel_Dolvera_565-.txt; do
  awk -v name="$text" 'BEGIN { print "# SYNTAX TEST \"source.scenario\" \"" name "\"" }
    { sub(/\r$/, "") }
    /^\[/ { print; print "# <- punctuation.definition.section.begin.scenario"; next }
    /^[a-z_ ]+[0-9a-z]*,/ {
      print
      print "# <- keyword.other.row.scenario"
      if (match($0, /, *[0-9]/)) {
        col = RSTART + RLENGTH - 2
        line = "#"; for (i = 1; i < col; ++i) line = line " "
        print line "^ constant.numeric.integer.scenario"
      }
      next
    }
    { print }' "$work/$text" >"$work/$text.test"
done
# The station names: the last field of each station row.
awk 'BEGIN { print "# SYNTAX TEST \"source.scenario\" \"station names\"" }
  { sub(/\r$/, "") }
  /^stazione,/ {
    print
    n = split($0, f, ",")
    col = length($0) - length(f[n]) + match(f[n], /[^ ]/) - 1
    line = "#"; for (i = 1; i < col; ++i) line = line " "
    print line "^ string.unquoted.name.scenario"
  }' "$work/Torvel_Dolvera_565-.txt" >"$work/stations.test"
# A line that starts like a comment is a row, which the grammar marks.
printf '# SYNTAX TEST "source.scenario" "no comments"\n; segnale, 1\n# <- invalid.illegal.not-a-comment.scenario\n' \
  >"$work/comments.test"
cd "$ext"
"$runner" -g syntaxes/scenario.tmLanguage.json "$work"/*.test
