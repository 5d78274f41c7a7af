#!/bin/sh
# usage: one_processor.sh PARITYGEN PARITYCHECK
#
# A case large enough to be read in two parts, checked by a run allowed
# one processor (taskset): it starts no thread, however many processors the
# machine has; allowed two, it starts one, so that the first says something.
set -u
gen=$1 check=$2
for tool in strace taskset; do
    command -v "$tool" >/dev/null || { echo "one_processor.sh needs $tool"; exit 1; }
done
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
# 600,000 values: 5.3 MB, two parts of 2 MiB or more.
(cd "$top" && printf '1 600000' | "$gen") || exit 1

# The threads a run of paritycheck allowed processors $1 starts.
threads() {
    (cd "$top" && taskset -c "$1" strace -f -qq -e trace=clone,clone3 -o "$top/trace" "$check" >/dev/null) ||
        { echo "paritycheck on processors $1 failed"; exit 1; }
    grep -c '^[0-9]* *clone' "$top/trace"
}
one=$(taskset -p $$ >/dev/null 2>&1 && taskset -cp $$ | sed 's/.*: //; s/[-,].*//')
n=$(threads "$one")
[ "$n" -eq 0 ] || { echo "allowed processor $one alone, paritycheck started $n threads"; exit 1; }
if [ "$(nproc)" -ge 2 ]; then
    two=$(taskset -cp $$ | sed 's/.*: //')
    n=$(threads "$two")
    [ "$n" -ge 1 ] || { echo "allowed processors $two, paritycheck started no thread"; exit 1; }
fi
echo "one allowed processor, no thread"
