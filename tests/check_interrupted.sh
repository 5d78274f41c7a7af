#!/bin/sh
# usage: check_interrupted.sh PARITYGEN PARITYCHECK
#
# Interrupts paritycheck --write with SIGTERM at each of its system calls in
# turn (strace's signal injection, on the call's entry; the call itself is
# made), over a folder where three answers are to be written, and checks
# what it promises: every answer file holds its old bytes or its whole new
# answer, and no temporary file is left.  Then the same with SIGKILL, after
# which only the answer files are checked: a killed run cannot clean up.
set -u
gen=$1 check=$2
command -v strace >/dev/null || { echo "check_interrupted.sh needs strace"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

# Four cases: 10 right, 11 wrong, 12 without an answer, 13 malformed.
mkdir "$top/stale"
(cd "$top/stale" && printf '4 3 4 2 2' | "$gen") || exit 1
echo 7 > "$top/stale/.11.out"
rm "$top/stale/.12.out"
echo x > "$top/stale/.13.out"
cp -r "$top/stale" "$top/fixed"
(cd "$top/fixed" && "$check" --write >/dev/null)
[ $? -eq 0 ] || { echo "the uninterrupted --write did not end with every case ok"; exit 1; }
cp -r "$top/stale" "$top/traced"
(cd "$top/traced" && strace -qq -o "$top/trace" "$check" --write >/dev/null) || true
sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' "$top/trace" | awk '{ print $1, ++seen[$1] }' >"$top/calls"
[ -s "$top/calls" ] || { echo "no system calls traced"; exit 1; }

# Files $1 and $2 hold the same bytes, or neither is there.
same() {
    if [ -e "$1" ]; then cmp -s "$1" "$2"; else [ ! -e "$2" ]; fi
}

fails=0
for sig in TERM KILL; do
    while read -r call k; do
        rm -rf "$top/run"
        cp -r "$top/stale" "$top/run"
        # The shell's word on a run the signal ended is no news here.
        (cd "$top/run" && strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=$sig:when=$k" \
            "$check" --write >/dev/null 2>&1; true) 2>/dev/null
        for n in 10 11 12 13; do
            f=.$n.out
            same "$top/run/$f" "$top/stale/$f" || same "$top/run/$f" "$top/fixed/$f" && continue
            echo "SIG$sig at $call $k: $f holds neither its old bytes nor its new answer"
            fails=1
        done
        if [ $sig = TERM ] && ls -A "$top/run" | grep -q '\.tmp$'; then
            echo "SIGTERM at $call $k: a temporary file is left: $(ls -A "$top/run" | grep '\.tmp$')"
            fails=1
        fi
    done <"$top/calls"
done
[ $fails -eq 0 ] && echo "--write signalled at each of $(wc -l <"$top/calls") system calls: every answer file old or whole"
exit $fails
