#!/bin/sh
# usage: killed.sh PROGRAM
#
# Kills PROGRAM with SIGKILL at each of its system calls in turn (strace's
# fault injection, on the call's entry), over a run of a few small cases
# whose every name holds an earlier run's pair, and checks what a user may
# rely on after any end of a run: where .N.out is a plain file that is not
# empty, .N.in and .N.out are a pair that one run wrote whole.
set -u
prog=$1
command -v strace >/dev/null || { echo "killed.sh needs strace"; exit 1; }
# A sanitized build: LeakSanitizer cannot run under strace's ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

input='3 4 0 2'
earlier='3 6 3 1'
mkdir "$top/earlier" "$top/whole"
(cd "$top/earlier" && echo "$earlier" | "$prog") || exit 1
(cd "$top/whole" && echo "$input" | strace -qq -o "$top/trace" "$prog") || exit 1

# The run's system calls in order, each as its name and its count among the
# calls of that name so far: "write 3" is the third write.
sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' "$top/trace" |
    awk '{ print $1, ++seen[$1] }' >"$top/calls"
[ -s "$top/calls" ] || { echo "no system calls traced"; exit 1; }

fails=0
kills=0
while read -r call k; do
    rm -rf "$top/run"
    cp -r "$top/earlier" "$top/run"
    (cd "$top/run" && echo "$input" |
        strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=KILL:when=$k" "$prog") 2>/dev/null
    [ $? -eq 137 ] && kills=$((kills + 1))
    for n in 10 11 12; do
        out="$top/run/.$n.out" in="$top/run/.$n.in"
        [ -f "$out" ] && [ -s "$out" ] || continue
        for pair in earlier whole; do
            cmp -s "$out" "$top/$pair/.$n.out" && cmp -s "$in" "$top/$pair/.$n.in" && continue 2
        done
        echo "killed at $call $k: .$n.out stands beside an input file it was not written with"
        fails=1
    done
done <"$top/calls"
# Every call but the first, the program's own start, ends it.
[ "$kills" -ge $(($(wc -l <"$top/calls") - 1)) ] || { echo "only $kills of the runs were killed"; fails=1; }
[ $fails -eq 0 ] && echo "killed at each of $(wc -l <"$top/calls") system calls, no answer file beside another run's input"
exit $fails
