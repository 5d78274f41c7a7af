#!/bin/sh
# usage: killed.sh PROGRAM
#
# Ends PROGRAM by a signal at each of its system calls in turn (strace's
# fault injection, on the call's entry), over a run of a few small cases
# whose every name holds an earlier run's pair, and checks what a user may
# rely on after any end of a run.  SIGKILL, which no program can handle:
# where .N.out is a plain file that is not empty, .N.in and .N.out are a
# pair that one run wrote whole.  SIGTERM, which the program handles: each
# case is the earlier run's pair, the new run's, or gone, both files.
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
(cd "$top/whole" && echo "$input" | "$prog") || exit 1
# Traced where the sweep runs: over an earlier run's files, a case's start
# makes other calls than in an empty folder.
cp -r "$top/earlier" "$top/traced"
(cd "$top/traced" && echo "$input" | strace -qq -o "$top/trace" "$prog") || exit 1

# The run's system calls in order, each as its name and its count among the
# calls of that name so far: "write 3" is the third write.
sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' "$top/trace" |
    awk '{ print $1, ++seen[$1] }' >"$top/calls"
[ -s "$top/calls" ] || { echo "no system calls traced"; exit 1; }

# Whether case $1 of the run is the pair of run $2: both files there, each
# with that run's bytes.
pair() {
    cmp -s "$top/run/.$1.in" "$top/$2/.$1.in" && cmp -s "$top/run/.$1.out" "$top/$2/.$1.out"
}

fails=0
for sig in KILL TERM; do
    ended=0
    while read -r call k; do
        rm -rf "$top/run"
        cp -r "$top/earlier" "$top/run"
        (cd "$top/run" && echo "$input" |
            strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=$sig:when=$k" "$prog") 2>/dev/null
        [ $? -ge 128 ] && ended=$((ended + 1))
        for n in 10 11 12; do
            in="$top/run/.$n.in" out="$top/run/.$n.out"
            pair $n earlier || pair $n whole && continue
            if [ $sig = KILL ]; then
                [ -f "$out" ] && [ -s "$out" ] || continue
                echo "SIGKILL at $call $k: .$n.out stands beside an input file it was not written with"
            else
                [ -e "$in" ] || [ -e "$out" ] || continue
                echo "SIGTERM at $call $k: case $n is neither a whole pair nor gone"
            fi
            fails=1
        done
    done <"$top/calls"
    # Every call but the first, the program's own start, ends it; a handled
    # signal at the last, the exit itself, comes too late to.
    spare=1
    [ $sig = TERM ] && spare=2
    [ "$ended" -ge $(($(wc -l <"$top/calls") - spare)) ] || { echo "only $ended of the runs ended by SIG$sig"; fails=1; }
done
[ $fails -eq 0 ] && echo "SIGKILL and SIGTERM at each of $(wc -l <"$top/calls") system calls: no answer file beside another run's input"
exit $fails
