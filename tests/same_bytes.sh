#!/usr/bin/env bash
# Runs two builds of the program on the same input and fails unless they
# write the very same files: the native build against the Windows one, say.
#   tests/same_bytes.sh 'build/test/paritygen' 'wine build/windows-x86/paritygen.exe' ['INPUT']
# INPUT, if given, replaces the built-in one.
set -euo pipefail
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: $0 'COMMAND A' 'COMMAND B' ['INPUT']" >&2; exit 2; }
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
# Long cases, empty and negative ones, and one per digit count of the lengths.
input=${3:-'7 250000 0 -3 1 12 345 100000'}
for side in a b; do
    mkdir "$top/$side"
done
# The commands run in folders of their own, so a path in them that is
# relative to here is made absolute first.
absolute() {
    local word words out=()
    read -ra words <<<"$1"
    for word in "${words[@]}"; do
        if [[ $word == */* && $word != /* && -e $word ]]; then
            word=$PWD/$word
        fi
        out+=("$word")
    done
    echo "${out[*]}"
}
run() { (cd "$top/$1" && printf '%s\n' "$input" | eval "$2"); }
run a "$(absolute "$1")"
run b "$(absolute "$2")"
diff -r "$top/a" "$top/b"
echo "same bytes: $(ls -A "$top/a" | wc -l) files, $(cat "$top"/a/.* 2>/dev/null | wc -c) bytes"
