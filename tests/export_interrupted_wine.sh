#!/bin/sh
# usage: export_interrupted_wine.sh 'PARITYGEN' 'PARITYCHECK' STATUS
#
# Interrupts an export of the Windows build under Wine, which turns SIGINT
# into Ctrl+C, once its temporary package is being written, and checks
# that it ends with STATUS as the shell reports it and leaves nothing: no
# package at its place and nothing temporary beside it.  The POSIX builds
# are signalled at each system call by export_interrupted.sh.
set -u
gen=$1 check=$2 status=$3
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/set" "$top/out"
# Forty cases of 500,000 values, some 180 MB: the export is still writing
# when the signal comes.
lengths=$(awk 'BEGIN { printf "40"; for (k = 0; k < 40; ++k) printf " 500000" }')
(cd "$top/set" && printf '%s' "$lengths" | $gen) || { echo "the cases could not be made"; exit 1; }
# A background command of a shell without job control starts with SIGINT
# ignored, and the program would keep it so.
env --default-signal=INT $check --export kattis "$top/out/pkg" "$top/set" >"$top/log" 2>&1 &
pid=$!
k=0
until ls -A "$top/out" | grep -q '\.tmp$' && [ -n "$(find "$top/out" -name '*.in' -size +1k)" ]; do
    k=$((k + 1))
    [ $k -gt 6000 ] && { echo "no temporary package was seen"; kill -9 $pid; exit 1; }
    sleep 0.01
done
kill -INT $pid
wait $pid
rc=$?
fails=0
[ $rc -eq "$status" ] || { echo "status $rc, want $status"; cat "$top/log"; fails=1; }
left=$(ls -A "$top/out")
[ -z "$left" ] || { echo "left in the place's folder: $left"; fails=1; }
[ $fails -eq 0 ] && echo "an export interrupted mid-write left nothing ($(wc -l <"$top/log") lines said)"
exit $fails
