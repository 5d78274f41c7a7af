#!/bin/sh
# usage: keep_interrupted.sh PARITYJUDGE JUDGED
#
# Ends parityjudge --stress --keep by SIGTERM at each of its system calls in
# turn (strace's fault injection, on the call's entry), while it finds that
# JUDGED's "minus-one" answers the empty array wrong and keeps that array as
# the folder's next case, and checks that the folder is then as it was or
# holds the whole new case, and that no run's folder is left.
set -u
judge=$1 sol=$2
command -v strace >/dev/null || { echo "keep_interrupted.sh needs strace"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/before" "$top/tmp"
export TMPDIR=$top/tmp
printf '2\r\n1 2 ' >"$top/before/.10.in"
printf '1' >"$top/before/.10.out"
keep() {
    "$@" "$judge" --stress --seed 1 --max-length 0 --runs 1 --keep --tests "$top/run" "$sol" minus-one
}

cp -r "$top/before" "$top/run"
keep >/dev/null
[ $? -eq 1 ] && [ "$(cat "$top/run/.11.out")" = 0 ] || { echo "the case was not kept as .11.in"; exit 1; }
mv "$top/run" "$top/whole"
cp -r "$top/before" "$top/run"
keep strace -qq -o "$top/trace" >/dev/null || [ $? -eq 1 ] || exit 1
sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' "$top/trace" | awk '{ print $1, ++seen[$1] }' >"$top/calls"
[ -s "$top/calls" ] || { echo "no system calls traced"; exit 1; }

fails=0 ended=0 missed=""
while read -r call k; do
    rm -rf "$top/run"
    cp -r "$top/before" "$top/run"
    keep strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=TERM:when=$k" >/dev/null 2>&1
    if [ $? -ge 128 ]; then ended=$((ended + 1)); else missed="$missed $call:$k"; fi
    if ! diff -r "$top/run" "$top/before" >/dev/null && ! diff -r "$top/run" "$top/whole" >/dev/null; then
        echo "SIGTERM at $call $k: the folder is neither as it was nor with the whole case:"
        ls -la "$top/run"
        fails=1
    fi
    if [ -n "$(ls -A "$top/tmp")" ]; then
        echo "SIGTERM at $call $k: a run's folder is left"
        rm -rf "$top/tmp"/*
        fails=1
    fi
done <"$top/calls"
# The first call, the program's own start, and the exit come too soon or too
# late to end it; and how many polls and reads a run's end takes depends on
# when its pipes are read, so a few calls of the trace may not come again.
[ "$ended" -ge $(($(wc -l <"$top/calls") - 8)) ] || { echo "only $ended of the runs ended by SIGTERM; not at$missed"; fails=1; }
[ $fails -eq 0 ] && echo "SIGTERM at each of $(wc -l <"$top/calls") system calls: the folder as it was or with the whole case"
exit $fails
