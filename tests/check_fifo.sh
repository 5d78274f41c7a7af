#!/bin/sh
# usage: check_fifo.sh 'PARITYCHECK'
#
# A FIFO under a case's name, input or answer, is no plain file: never
# opened, so the check ends at once with its line, on Windows too (Wine
# refuses a FIFO's attributes, and opening one for reading would fail or
# wait).  PARITYCHECK is a command: 'wine paritycheck.exe' under Wine.
set -u
check=$1
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
cd "$top" || exit 1
printf '1\r\n4 ' >.10.in
printf 0 >.10.out
mkfifo .11.in
printf 0 >.11.out
printf '1\r\n4 ' >.12.in
mkfifo .12.out
# shellcheck disable=SC2086
timeout 60 $check >out 2>err
status=$?
want='.10.in: ok, 1 value, answer 0
.11.in: not a plain file
.12.out: not a plain file
3 cases: 1 ok, 0 unfinished, 0 wrong answer, 2 malformed, 0 answer alone, 0 not read'
fails=0
[ "$(tr -d '\r' <out)" = "$want" ] || { echo "standard output:"; cat out; fails=1; }
[ -s err ] && { echo "standard error:"; cat err; fails=1; }
[ $status -eq 1 ] || { echo "status $status, not 1"; fails=1; }
[ $fails -eq 0 ] && echo "FIFOs under a case's names: not plain files, never opened"
exit $fails
