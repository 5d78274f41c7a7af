#!/bin/sh
# usage: own_symbols.sh PROGRAM ARCHIVE [MEMBER]...
#
# Fails if PROGRAM defines a function or object that the archive's objects
# define (only the MEMBERs named, if any, as check.cpp.o): each program
# links only the code it uses, and this tells when another program's code
# has crept in.  Inline functions and templates, which every object that
# uses them defines, are left out: only strong symbols count.
set -u
prog=$1 archive=$2
shift 2
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
nm -C --defined-only "$archive" | awk -v members=" $* " '
    /:$/ { member = substr($0, 1, length($0) - 1); keep = members == "  " || index(members, " " member " ") > 0; next }
    keep && NF >= 3 && $2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; print substr($0, 3) }' | sort -u >"$top/theirs"
[ -s "$top/theirs" ] || { echo "no symbols in $archive${*:+ ($*)}"; exit 1; }
nm -C --defined-only "$prog" | awk 'NF >= 3 && $2 ~ /^[TDBRtdbr]$/ { $1 = ""; $2 = ""; print substr($0, 3) }' |
    sort -u >"$top/ours"
comm -12 "$top/theirs" "$top/ours" >"$top/both"
if [ -s "$top/both" ]; then
    echo "$prog holds code of $archive${*:+ ($*)}:"
    cat "$top/both"
    exit 1
fi
echo "$prog holds none of the $(wc -l <"$top/theirs") symbols of $archive${*:+ ($*)}"
