#!/usr/bin/env bash
# Runs builds of the program on the same inputs and fails unless every one
# writes the very same files as the first: the native build against the
# others.
#   tests/same_bytes.sh build/test/paritygen 'wine build/windows-x86/paritygen.exe'
# Each command runs in a scratch directory, on tmpfs where there is one; a
# word of a command that names a file here is made absolute first.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 'COMMAND' 'OTHER COMMAND'..." >&2; exit 2; }

# The typical run; long cases, empty and negative ones and one per digit
# count of the lengths; and a case whose last values reach 100000002, the
# one value of nine digits, with values of every shorter length on the way.
inputs=('2 5 1' '7 250000 0 -3 1 12 345 100000' '2 44169300 5')

scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=${TMPDIR:-/tmp}
top=$(mktemp -d "$scratch/same-bytes.XXXXXX")
trap 'rm -rf "$top"' EXIT

# The command with every word that names a file made absolute; the other
# words stay as they are, quotes and all.
absolute() {
    local words w out=()
    read -ra words <<<"$1"
    for w in "${words[@]}"; do
        [ -e "$w" ] && w=$(printf '%q' "$(realpath "$w")")
        out+=("$w")
    done
    echo "${out[*]}"
}

# Runs command $2 on input $3 in a new directory $1.
run() {
    mkdir "$1"
    (cd "$1" && printf '%s\n' "$3" | eval "$2") || {
        echo "$0: '$2' failed on '$3'" >&2
        exit 1
    }
}

# What directory $1 holds, a name a line.
names() { find "$1" -mindepth 1 -printf '%P\n' | sort; }

# Directories $1 and $2 hold the same names with the same bytes.
same() {
    local f
    [ "$(names "$1")" = "$(names "$2")" ] || {
        echo "$0: different files: $(names "$2" | tr '\n' ' ')where the first wrote $(names "$1" | tr '\n' ' ')" >&2
        return 1
    }
    for f in $(names "$1"); do
        cmp "$1/$f" "$2/$f" || return 1
    done
}

cmds=()
for c in "$@"; do
    cmds+=("$(absolute "$c")")
done
for input in "${inputs[@]}"; do
    run "$top/first" "${cmds[0]}" "$input"
    for c in "${cmds[@]:1}"; do
        run "$top/other" "$c" "$input"
        same "$top/first" "$top/other" || { echo "$0: '$c' differs from '${cmds[0]}' on '$input'" >&2; exit 1; }
        rm -rf "$top/other"
    done
    files=$(names "$top/first" | wc -l)
    bytes=$(find "$top/first" -type f -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }')
    echo "same bytes on '$input': $# builds, $files files, $bytes bytes each"
    rm -rf "$top/first"
done
