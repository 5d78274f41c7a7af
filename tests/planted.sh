#!/bin/sh
# usage: planted.sh ANSWER_FILE_TEST...
#
# Plants, at the first two temporary names the test's put_answer will try,
# a symbolic link to a file outside the folder and a FIFO, then runs the
# test that writes the answer there (PutAnswerPlanted): neither may be
# followed, opened or removed, and the victim keeps its bytes.  The command
# may start with an emulator or Wine, whose CREATE_NEW must refuse both.
set -u
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/work"
cd "$top/work" || exit 1
printf "victim's bytes" >../victim
printf 7 >.10.out
ln -s ../victim .10.out.a.tmp
mkfifo .10.out.b.tmp
PARITYGEN_PLANTED=1 "$@" --gtest_filter='PutAnswerPlanted.*' >"$top/log" 2>&1
rc=$?
fails=0
[ $rc -eq 0 ] && grep -q '\[  PASSED  \] 1 test' "$top/log" || { cat "$top/log"; fails=1; }
[ -L .10.out.a.tmp ] && [ -p .10.out.b.tmp ] || { echo "a planted name was removed or replaced"; fails=1; }
[ "$(cat ../victim)" = "victim's bytes" ] || { echo "the link's target was written"; fails=1; }
[ $fails -eq 0 ] && echo "a planted link and FIFO were passed by, the answer written under a third name"
exit $fails
