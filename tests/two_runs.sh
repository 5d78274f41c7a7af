#!/bin/sh
# usage: two_runs.sh 'PROGRAM'
#
# Starts PROGRAM (a command, such as "wine paritygen.exe") in a folder and,
# while it waits for a length, a second run in the same folder, which must
# stop at once with status 1 and its one line, having touched nothing; the
# first then finishes as if alone.  The end-to-end tests do this natively;
# this is for the Windows build under Wine, whose lock is another.
set -u
prog=$1
top=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$top"' EXIT
mkdir "$top/want" "$top/run"
(cd "$top/want" && printf '2 5 1' | $prog) || { echo "the reference run failed"; exit 1; }
cd "$top/run" || exit 1
mkfifo "$top/fifo"
$prog < "$top/fifo" > "$top/first.err" 2>&1 &
pid=$!
exec 3> "$top/fifo"
printf '2 5 ' >&3
k=0
until [ -f .11.in ]; do
    k=$((k + 1))
    [ $k -gt 3000 ] && { echo "the first run never reached case 11"; kill -9 $pid; exit 1; }
    sleep 0.01
done
fails=0
before=$(ls -A | xargs cksum)
printf '1 3' | $prog > "$top/second.out" 2> "$top/second.err"
rc=$?
msg=$(tr -d '\r' < "$top/second.err")
[ $rc -eq 1 ] || { echo "second run: status $rc, want 1"; fails=1; }
[ "$msg" = "paritygen: another run is writing in this folder" ] || { echo "second run said: $msg"; fails=1; }
[ "$(ls -A | xargs cksum)" = "$before" ] || { echo "the second run touched the folder"; fails=1; }
printf '1 ' >&3
exec 3>&-
wait $pid
rc=$?
[ $rc -eq 0 ] || { echo "first run: status $rc"; cat "$top/first.err"; fails=1; }
diff -r "$top/want" "$top/run" > /dev/null || { echo "the first run's files differ from a run alone"; fails=1; }
[ $fails -eq 0 ] && echo "a second run in the folder stops at once and leaves it as it was"
exit $fails
