#!/bin/sh
# parityjudge interrupted while two solutions run: each signal that ends it
# kills them and removes their folders first, and then ends it as that
# signal would have.
#   tests/judge_interrupted.sh PARITYJUDGE JUDGED
set -eu
judge=$1 judged=$2
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/tests" "$top/tmp" "$top/pids"
printf '1\r\n1 ' >"$top/tests/.10.in"
printf '1\r\n2 ' >"$top/tests/.11.in"
printf '1\r\n3 ' >"$top/tests/.12.in"
# Each signal with its number on Linux; a shell starts a job in the
# background with SIGINT and SIGQUIT ignored, which the judge keeps so.
for pair in TERM:15 HUP:1 USR1:10 ALRM:14; do
    sig=${pair%:*}
    rm -f "$top/pids/"*
    TMPDIR=$top/tmp "$judge" --jobs 2 --time-limit 30 --tests "$top/tests" "$judged" spin "$top/pids" \
        >"$top/out" 2>"$top/err" &
    judging=$!
    tries=0
    while [ "$(ls "$top/pids" | wc -l)" -lt 2 ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 500 ] || { echo "$0: the solutions did not start" >&2; exit 1; }
        sleep 0.01
    done
    kill -"$sig" "$judging"
    status=0
    wait "$judging" || status=$?
    want=$((128 + ${pair#*:}))
    [ "$status" = "$want" ] || { echo "$0: SIG$sig: status $status, not $want" >&2; cat "$top/err" >&2; exit 1; }
    for pid in $(ls "$top/pids"); do
        if kill -0 "$pid" 2>/dev/null; then
            echo "$0: SIG$sig: solution $pid still runs" >&2
            exit 1
        fi
    done
    [ -z "$(ls -A "$top/tmp")" ] || { echo "$0: SIG$sig left $(ls -A "$top/tmp")" >&2; exit 1; }
    [ ! -s "$top/out" ] || { echo "$0: SIG$sig: lines for cases never judged: $(cat "$top/out")" >&2; exit 1; }
done
echo "each signal stops the solutions and removes their folders"
