#!/usr/bin/env bash
# The language server of the Windows console program under Wine answers one recorded session
# as the Linux program does: the same messages in the same order, once the documents' own
# addresses are set aside (a Windows path takes a drive). Standard input and output are binary
# there, so the framing's lengths hold: a CR added or taken would break them.
# Usage: wine_lsp_session_test.sh WINDOWS-BUILD NATIVE-BUILD SOURCE-DIR
set -u
# shellcheck source=tests/driver/win32/wine_lib.sh
source "$(dirname "$0")/../../driver/win32/wine_lib.sh"
wine_start
unset DISPLAY
[ -x "$WIN_BUILD/scenario-compactor-cli.exe" ] || fail "no $WIN_BUILD/scenario-compactor-cli.exe"
if ! command -v python3 >/dev/null; then
  echo "SKIP: python3 is missing"
  exit 77
fi

texts="$X11_TMP/texts"
(cd / && timeout 60 "$NATIVE_BUILD/scenario-compactor" export "$texts" >/dev/null 2>&1) ||
  fail "export of the built-in texts failed"

# session.py ROOT-URI TEXTS OUT: the framed messages of the session, the documents opened
# from the exported texts (with one fault: the first signal row twice) under ROOT-URI.
cat >"$X11_TMP/session.py" <<'PY'
import json, sys
root, texts, out = sys.argv[1], sys.argv[2], sys.argv[3]
line = open(texts + "/Torvel_Dolvera_linea.txt", encoding="cp1252", newline="").read()
train = open(texts + "/Torvel_Dolvera_565-.txt", encoding="cp1252", newline="").read()
first = train.index("segnale,")
row = train[first:train.index("\n", first) + 1]
train = train[:first] + row + train[first:]
row_line = train[:first].count("\n")
line_uri = root + "/Torvel_Dolvera_linea.txt"
train_uri = root + "/Torvel_Dolvera_565-.txt"
messages = [
    {"jsonrpc": "2.0", "id": 1, "method": "initialize",
     "params": {"processId": None, "rootUri": None, "capabilities": {}}},
    {"jsonrpc": "2.0", "method": "initialized", "params": {}},
    {"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": line_uri, "languageId": "scenario-line", "version": 1, "text": line}}},
    {"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
        "uri": train_uri, "languageId": "scenario-train", "version": 1, "text": train}}},
    {"jsonrpc": "2.0", "id": 2, "method": "textDocument/hover", "params": {
        "textDocument": {"uri": train_uri}, "position": {"line": row_line, "character": 14}}},
    {"jsonrpc": "2.0", "id": 3, "method": "textDocument/inlayHint", "params": {
        "textDocument": {"uri": train_uri},
        "range": {"start": {"line": row_line, "character": 0},
                  "end": {"line": row_line + 1, "character": 0}}}},
    {"jsonrpc": "2.0", "id": 4, "method": "no/such/method", "params": {}},
    {"jsonrpc": "2.0", "id": 5, "method": "shutdown"},
    {"jsonrpc": "2.0", "method": "exit"},
]
with open(out, "wb") as f:
    for m in messages:
        body = json.dumps(m).encode("utf-8")
        f.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
PY

# answers.py FRAMED ROOT-URI: the messages read back from their framing (a length that does
# not hold fails), the documents' root replaced by one name, one message a line. Of the
# diagnostics only the last of each document counts, sorted by document: when the server
# compiles is its own affair (a first text may be checked before its partner arrives).
cat >"$X11_TMP/answers.py" <<'PY'
import json, sys
data, root = open(sys.argv[1], "rb").read(), sys.argv[2]
out, at = [], 0
while at < len(data):
    head_end = data.index(b"\r\n\r\n", at)
    length = None
    for h in data[at:head_end].split(b"\r\n"):
        name, _, value = h.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    body = data[head_end + 4:head_end + 4 + length]
    if len(body) != length:
        sys.exit("a message is shorter than its Content-Length")
    out.append(json.dumps(json.loads(body), sort_keys=True).replace(root, "ROOT"))
    at = head_end + 4 + length
last = {}
for m in out:
    if "publishDiagnostics" in m:
        last[json.loads(m)["params"]["uri"]] = m
published = [last[uri] for uri in sorted(last)]
others = [m for m in out if "publishDiagnostics" not in m]
print("\n".join(others + published))
PY

linux_dir="$X11_TMP/linux"
mkdir -p "$linux_dir"
linux_root="file://$linux_dir"
windows_root="file:///C:/scenario"
python3 "$X11_TMP/session.py" "$linux_root" "$texts" "$X11_TMP/linux.in" || fail "no session"
python3 "$X11_TMP/session.py" "$windows_root" "$texts" "$X11_TMP/windows.in" || fail "no session"

(cd / && timeout 60 "$NATIVE_BUILD/scenario-compactor" lsp <"$X11_TMP/linux.in" \
  >"$X11_TMP/linux.out" 2>"$X11_TMP/linux.err")
linux_status=$?
exe=$(win_path "$WIN_BUILD/scenario-compactor-cli.exe")
(cd / && wine_run 120 "$exe" lsp <"$X11_TMP/windows.in" >"$X11_TMP/windows.out" \
  2>"$X11_TMP/windows.err")
windows_status=$?
[ "$linux_status" = 0 ] || fail "the Linux server ended with $linux_status: $(cat "$X11_TMP/linux.err")"
[ "$windows_status" = 0 ] ||
  fail "the Windows server ended with $windows_status: $(cat "$X11_TMP/windows.err")"

python3 "$X11_TMP/answers.py" "$X11_TMP/linux.out" "$linux_root" >"$X11_TMP/linux.txt" ||
  fail "the Linux answers do not read back"
python3 "$X11_TMP/answers.py" "$X11_TMP/windows.out" "$windows_root" >"$X11_TMP/windows.txt" ||
  fail "the Windows answers do not read back"
grep -q '"code": "E16"' "$X11_TMP/linux.txt" || fail "no E16 among the Linux answers"
grep -q 'posizione' "$X11_TMP/linux.txt" || fail "no hint or hover names posizione"
diff "$X11_TMP/linux.txt" "$X11_TMP/windows.txt" >"$X11_TMP/diff.txt" ||
  fail "the Windows server answers otherwise: $(head -c 3000 "$X11_TMP/diff.txt")"
echo "PASS: the Windows server answers the session as the Linux one ($(wc -l <"$X11_TMP/linux.txt") messages)"
