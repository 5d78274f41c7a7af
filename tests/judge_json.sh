#!/bin/sh
# usage: judge_json.sh PARITYJUDGE JUDGED
#
# parityjudge --format json on a folder of a case that fails, one that is
# judged wrong and one not run: the document parses, and holds each case's
# fields in case-number order, the counts and the status.
set -eu
judge=$1 judged=$2
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/tests"
printf '5\r\n1 2 3 4 6 ' >"$top/tests/.10.in"
printf '1\r\n1 ' >"$top/tests/.11.in"
printf '3\r\n1 2 ' >"$top/tests/.12.in"
status=0
(cd "$top" && TMPDIR=$top "$judge" --format json --tests tests "$judged" exit3) >"$top/out" || status=$?
[ "$status" = 1 ] || { echo "$0: status $status, not 1" >&2; exit 1; }
python3 - "$top/out" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
files = [c["file"] for c in d["cases"]]
assert files == [".10.in", ".11.in", ".12.in"], files
run, _, skipped = d["cases"]
assert run["verdict"] == "runtime error", run
assert run["words"].startswith("runtime error: exit status 3, "), run
assert run["exit_status"] == 3 and run["signal"] is None, run
assert 0 <= run["cpu_seconds"] <= run["wall_seconds"] + 0.01, run
assert run["peak_bytes"] > 0, run
assert skipped["verdict"] == "not run" and skipped["cpu_seconds"] is None, skipped
assert d["judged"] == 3 and d["counts"]["runtime error"] == 2 and d["counts"]["not run"] == 1, d
assert d["status"] == 1 and d["interrupted"] is False, d
PY
echo "the JSON parses and says what the lines say"
