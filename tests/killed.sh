#!/bin/sh
# usage: killed.sh PROGRAM
#
# Ends PROGRAM by a signal at each of its system calls in turn (strace's
# fault injection, on the call's entry), over a run of a few small cases,
# and checks what a user may rely on after any end of a run.  Twice: over a
# folder whose every name holds an earlier run's pair, and over one where
# case 11 has only an earlier answer file and case 12 nothing, whose cases
# begin in other ways.  SIGKILL, which no program can handle: where .N.out
# is a plain file that is not empty beside a .N.in, the two are a pair
# that one run wrote whole.  SIGTERM, which the program handles: each case
# is as the earlier run left it, the new run's pair, or gone, both files.
set -u
prog=$1
command -v strace >/dev/null || { echo "killed.sh needs strace"; exit 1; }
# A sanitized build: LeakSanitizer cannot run under strace's ptrace.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

input='3 4 0 2'
mkdir "$top/pairs" "$top/whole"
(cd "$top/pairs" && echo '3 6 3 1' | "$prog") || exit 1
(cd "$top/whole" && echo "$input" | "$prog") || exit 1
cp -r "$top/pairs" "$top/mixed"
rm "$top/mixed/.11.in" "$top/mixed/.12.in" "$top/mixed/.12.out"

# Whether file $2 of case $1 is as in folder $3: the same bytes, or absent
# from both.
as_in() {
    if [ -e "$top/$3/.$1.$2" ]; then
        cmp -s "$top/run/.$1.$2" "$top/$3/.$1.$2"
    else
        [ ! -e "$top/run/.$1.$2" ]
    fi
}

fails=0
for earlier in pairs mixed; do
    # Traced where the sweep runs: over an earlier run's files, a case's
    # start makes other calls than in an empty folder.
    rm -rf "$top/traced"
    cp -r "$top/$earlier" "$top/traced"
    (cd "$top/traced" && echo "$input" | strace -qq -o "$top/trace" "$prog") || exit 1
    # The run's system calls in order, each as its name and its count among
    # the calls of that name so far: "write 3" is the third write.
    sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' "$top/trace" |
        awk '{ print $1, ++seen[$1] }' >"$top/calls"
    [ -s "$top/calls" ] || { echo "no system calls traced"; exit 1; }
    for sig in KILL TERM; do
        ended=0
        while read -r call k; do
            rm -rf "$top/run"
            cp -r "$top/$earlier" "$top/run"
            (cd "$top/run" && echo "$input" |
                strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=$sig:when=$k" "$prog") 2>/dev/null
            [ $? -ge 128 ] && ended=$((ended + 1))
            for n in 10 11 12; do
                in="$top/run/.$n.in" out="$top/run/.$n.out"
                as_in $n in "$earlier" && as_in $n out "$earlier" && continue
                as_in $n in whole && as_in $n out whole && continue
                if [ $sig = KILL ]; then
                    [ -f "$out" ] && [ -s "$out" ] && [ -e "$in" ] || continue
                    echo "$earlier, SIGKILL at $call $k: .$n.out stands beside an input file it was not written with"
                else
                    [ -e "$in" ] || [ -e "$out" ] || continue
                    echo "$earlier, SIGTERM at $call $k: case $n is neither as it was, a whole pair nor gone"
                fi
                fails=1
            done
        done <"$top/calls"
        # Every call but the first, the program's own start, ends it; a
        # handled signal at the last, the exit itself, comes too late to.
        spare=1
        [ $sig = TERM ] && spare=2
        [ "$ended" -ge $(($(wc -l <"$top/calls") - spare)) ] ||
            { echo "$earlier: only $ended of the runs ended by SIG$sig"; fails=1; }
    done
done
[ $fails -eq 0 ] && echo "SIGKILL and SIGTERM at each system call: no answer file beside another run's input"
exit $fails
