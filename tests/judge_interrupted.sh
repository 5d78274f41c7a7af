#!/bin/sh
# usage: judge_interrupted.sh 'PARITYJUDGE' JUDGED [SIGNAL:STATUS]...
#
# parityjudge (a command, such as "wine parityjudge.exe") interrupted while
# two solutions run: each signal that ends it must kill them and remove
# their folders first, print the summary of the cases it judged (none),
# and then end it with STATUS as the shell reports it
# (by default every signal it handles that a shell can send, each with 128
# and its number on Linux).  With WINE set to the program that runs it,
# the judge's runs go to Wine's own temporary folder, which takes no
# TMPDIR, and the solutions' processes are Windows', not looked up here.
set -u
judge=$1 judged=$2
shift 2
[ $# -gt 0 ] || set -- INT:130 TERM:143 HUP:129 QUIT:131 USR1:138 ALRM:142
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/tests" "$top/tmp" "$top/pids"
runs=$top/tmp
if [ -n "${WINE:-}" ]; then
    runs=$(winepath -u "$($WINE cmd /c 'echo %TMP%' | tr -d '\r')")
fi
before=$(ls -A "$runs" | grep '^parityjudge-')
printf '1\r\n1 ' >"$top/tests/.10.in"
printf '1\r\n2 ' >"$top/tests/.11.in"
printf '1\r\n3 ' >"$top/tests/.12.in"
for pair in "$@"; do
    sig=${pair%:*} want=${pair#*:}
    rm -f "$top/pids/"*
    # A background command of a shell without job control starts with
    # SIGINT and SIGQUIT ignored, and the judge would keep them so.
    TMPDIR=$top/tmp env --default-signal=INT,QUIT $judge --jobs 2 --time-limit 30 \
        --tests "$top/tests" "$judged" spin "$top/pids" >"$top/out" 2>"$top/err" &
    judging=$!
    tries=0
    while [ "$(ls "$top/pids" | wc -l)" -lt 2 ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 3000 ] || { echo "$0: SIG$sig: the solutions did not start" >&2; exit 1; }
        sleep 0.01
    done
    # The runs' folders are where the test looks for them.
    [ "$(ls -A "$runs" | grep '^parityjudge-')" != "$before" ] || { echo "$0: SIG$sig: no run's folder in $runs" >&2; exit 1; }
    kill -"$sig" "$judging"
    status=0
    wait "$judging" || status=$?
    [ "$status" = "$want" ] || { echo "$0: SIG$sig: status $status, not $want" >&2; cat "$top/err" >&2; exit 1; }
    # Found by the folder they were given: the numbers they wrote are their
    # PID namespace's.
    if [ -z "${WINE:-}" ] && pgrep -f "$top/pids" >/dev/null; then
        echo "$0: SIG$sig: a solution still runs: $(pgrep -a -f "$top/pids")" >&2
        exit 1
    fi
    left=$(ls -A "$runs" | grep '^parityjudge-')
    [ "$left" = "$before" ] || { echo "$0: SIG$sig left $left" >&2; exit 1; }
    # No line for a case never judged; the summary of what was judged.
    summary=$(tr -d '\r' <"$top/out")
    case $summary in
    "interrupted after 0 of 3 cases: 0 accepted, "*) ;;
    *) echo "$0: SIG$sig: not the summary of no case judged: $summary" >&2; exit 1 ;;
    esac
    echo "SIG$sig: the solutions stopped, their folders removed, status $status"
done
