#!/usr/bin/env bash
# Prints how often the answer is -1: for each of a few lengths, one run of
# 1,000 cases of that length, and the share of its answer files that hold
# -1.  The README quotes this table, and CI checks that it still matches.
#   tests/answers.sh build/release/paritygen
#   tests/answers.sh 'wine build/windows-x86/paritygen.exe'
# The random stream runs on from case to case, so the cases of one run are
# what a user who asks for 1,000 cases of one length gets.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 'COMMAND'" >&2; exit 2; }
cases=1000
lengths=(1 2 10 100 1000)

# The command with every word that names a file made absolute, as it runs
# in a scratch directory.
words=()
read -ra given <<<"$1"
for w in "${given[@]}"; do
    [ -e "$w" ] && w=$(realpath "$w")
    words+=("$w")
done

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

printf '%6s  %5s  %9s\n' length cases 'answer -1'
for len in "${lengths[@]}"; do
    dir=$top/$len
    mkdir "$dir"
    awk -v n="$cases" -v len="$len" 'BEGIN { print n; for (i = 0; i < n; i++) print len }' >"$top/input"
    (cd "$dir" && "${words[@]}" <"$top/input") || { echo "$0: '$1' failed on $cases cases of length $len" >&2; exit 1; }
    found=$(find "$dir" -name '.*.out' | wc -l)
    [ "$found" -eq "$cases" ] || { echo "$0: $found answer files for $cases cases" >&2; exit 1; }
    # An answer file is one line with no line break; awk reads it all the same.
    minus=$(awk '$0 == "-1" { m++ } END { print m + 0 }' "$dir"/.*.out)
    awk -v len="$len" -v n="$cases" -v m="$minus" 'BEGIN { printf "%6d  %5d  %7.1f %%\n", len, n, 100 * m / n }'
done
