#!/bin/sh
# usage: export_interrupted.sh PARITYGEN PARITYCHECK
#
# Interrupts paritycheck --export with SIGTERM at each of its system calls
# in turn (strace's signal injection), for a folder package and a zip, and
# checks what it promises: the place holds nothing or the whole package,
# the same as an uninterrupted export's, and nothing temporary is left
# beside it.
set -u
gen=$1 check=$2
command -v strace >/dev/null || { echo "export_interrupted.sh needs strace"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mkdir "$top/set" "$top/whole" "$top/run"
(cd "$top/set" && printf '3 4 0 2' | "$gen") || exit 1

fails=0
for format in kattis domjudge; do
    dest=pkg
    [ $format = domjudge ] && dest=pkg.zip
    "$check" --export $format "$top/whole/$dest" "$top/set" >/dev/null || { echo "the $format export failed"; exit 1; }
    strace -qq -f -o "$top/trace" "$check" --export $format "$top/run/$dest" "$top/set" >/dev/null
    rm -rf "$top/run/$dest"
    sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$top/trace" | awk '{ print $1, ++seen[$1] }' >"$top/calls"
    [ -s "$top/calls" ] || { echo "no system calls traced"; exit 1; }
    while read -r call k; do
        rm -rf "$top/run"
        mkdir "$top/run"
        (strace -qq -o /dev/null -e trace="$call" -e inject="$call:signal=TERM:when=$k" \
            "$check" --export $format "$top/run/$dest" "$top/set" >/dev/null 2>&1; true) 2>/dev/null
        if [ -e "$top/run/$dest" ] && ! diff -r "$top/whole/$dest" "$top/run/$dest" >/dev/null; then
            echo "$format, SIGTERM at $call $k: a package that is not whole is left"
            fails=1
        fi
        if ls -A "$top/run" | grep -q '\.tmp$'; then
            echo "$format, SIGTERM at $call $k: a temporary package is left: $(ls -A "$top/run")"
            fails=1
        fi
    done <"$top/calls"
    [ $fails -eq 0 ] && echo "$format: signalled at each of $(wc -l <"$top/calls") system calls, nothing or the whole package"
done
exit $fails
