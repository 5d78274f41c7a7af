#!/bin/sh
# usage: check_faults.sh PARITYGEN PARITYCHECK
#
# Makes each step of paritycheck --write's answer fail in turn, by strace's
# fault injection, the call chosen by its count among the calls of its name
# (when=), as a traced run of the same command made them: the temporary
# file's write (a full disk), its close (an input/output error) and the
# rename over the answer (another device).  Each must say the step in one
# line on standard error, end with status 2, keep the old answer file byte
# for byte and leave no temporary file.
set -u
gen=$1 check=$2
command -v strace >/dev/null || { echo "check_faults.sh needs strace"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

mkdir "$top/wrong"
(cd "$top/wrong" && printf '1 5' | "$gen") || exit 1
echo 7 >"$top/wrong/.10.out"
cp -r "$top/wrong" "$top/traced"
(cd "$top/traced" && strace -qq -o "$top/trace" "$check" --write .10.in >/dev/null) || {
    echo "the traced --write failed"
    exit 1
}

# The calls in order as "name count line": "write 1 ..." is the first write.
# The temporary file is the one created exclusively; its write and close
# are the first of their names after that, and so is the rename (renameat
# in the folder, or renameat2 where the system has no other).
awk '{ name = $0; sub(/\(.*/, "", name); print name, ++seen[name], $0 }' "$top/trace" >"$top/calls"
after_create() {
    awk -v call="$1" '/O_EXCL/ { made = 1 } made && $1 ~ "^" call "$" { print $1, $2; exit }' "$top/calls"
}
write=$(after_create write) close=$(after_create close) rename=$(after_create 'rename(at2?)?')
[ -n "$write" ] && [ -n "$close" ] && [ -n "$rename" ] || { echo "no write, close and rename after an exclusive create"; exit 1; }

fails=0
while read -r call k err line; do
    rm -rf "$top/run"
    cp -r "$top/wrong" "$top/run"
    (cd "$top/run" && strace -qq -o /dev/null -e trace="$call" -e inject="$call:error=$err:when=$k" \
        "$check" --write .10.in >/dev/null 2>"$top/err")
    rc=$?
    said=$(sed 's/\.10\.out\.[0-9a-f]*\.tmp/.10.out.R.tmp/' "$top/err")
    [ $rc -eq 2 ] || { echo "$err at $call $k: status $rc, want 2"; fails=1; }
    [ "$said" = "paritycheck: $line" ] && [ "$(wc -l <"$top/err")" -eq 1 ] ||
        { echo "$err at $call $k said: $said"; fails=1; }
    cmp -s "$top/run/.10.out" "$top/wrong/.10.out" || { echo "$err at $call $k: .10.out changed"; fails=1; }
    ls -A "$top/run" | grep -q '\.tmp$' && { echo "$err at $call $k: a temporary file is left"; fails=1; }
done <<ROWS
$write ENOSPC cannot write .10.out.R.tmp: No space left on device
$close EIO cannot close .10.out.R.tmp: Input/output error
$rename EXDEV cannot replace .10.out: Invalid cross-device link
ROWS
[ $fails -eq 0 ] && echo "--write's write, close and rename failed in turn: each named, the old answer kept"
exit $fails
