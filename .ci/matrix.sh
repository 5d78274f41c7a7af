#!/usr/bin/env bash
# CI on other machines: the Linux cross-builds (64- and 32-bit ARM, big-endian
# IBM Z and PowerPC, 32-bit x86) and x86-64 with clang and libc++, each with
# its whole test suite, under qemu where the processor is another; then every
# build's files against the native build's, and a case past 2 GiB from the
# 32-bit x86 build.  .ci/run installs the tools first.
set -euo pipefail
cd "$(dirname "$0")/.."
# The native build, which the others are compared with; .ci/run has made it.
[ -x build/test/paritygen ] || cmake --workflow --preset test

# Every test preset but those .ci/run runs itself, with what they need
# around them (Wine, the sanitizers): one added to CMakePresets.json is in
# the matrix unless it is named here too.
mapfile -t presets < <(cmake --list-presets=test | sed -n 's/^  "\([^"]*\)".*/\1/p' |
    grep -vx -e test -e windows-x86 -e sanitize)
[ ${#presets[@]} -gt 0 ] || { echo "$0: no test presets" >&2; exit 1; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs "$@" in the background, its output kept in $logs/$1 and shown when it
# fails, its time told when it ends; settle waits for all of them.
pids=()
names=()
spawn() {
    local name=$1 t=$SECONDS
    shift
    {
        "$@" >"$logs/$name" 2>&1 || { cat "$logs/$name"; exit 1; }
        echo "$name: $((SECONDS - t)) s"
    } &
    pids+=($!)
    names+=("$name")
}
settle() {
    local k
    for k in "${!pids[@]}"; do
        wait "${pids[$k]}" || { echo "$0: ${names[$k]} failed" >&2; exit 1; }
    done
    pids=()
    names=()
}

# Configuring is a row of small serial compiler checks: all at once.
echo "== matrix: configure ${presets[*]}"
start=$SECONDS
for p in "${presets[@]}"; do
    spawn "$p" cmake --preset "$p"
done
settle
echo "configured in $((SECONDS - start)) s"

# Two builds at a time: one alone leaves a core idle while its longest file,
# GoogleTest's, compiles.
echo "== matrix: build"
start=$SECONDS
for k in "${!presets[@]}"; do
    spawn "${presets[$k]}" cmake --build --preset "${presets[$k]}"
    [ $((k % 2)) -eq 0 ] || settle
done
settle
echo "built in $((SECONDS - start)) s"

for p in "${presets[@]}"; do
    echo "== matrix: $p tests"
    start=$SECONDS
    ctest --preset "$p"
    echo "$p: tested in $((SECONDS - start)) s"
done

echo "== matrix: the same bytes from every build"
start=$SECONDS
others=()
for p in "${presets[@]}"; do
    emulator=$(sed -n 's/^QEMU_PROGRAM:FILEPATH=//p' "build/$p/CMakeCache.txt")
    others+=("${emulator:+$emulator }build/$p/paritygen")
    # 32-bit ARM on a processor without NEON too, where the portable path
    # writes instead of the NEON kernel.
    [ "$p" != arm-linux ] || others+=("$emulator -cpu cortex-r5f build/$p/paritygen")
done
tests/same_bytes.sh build/test/paritygen "${others[@]}"
echo "compared in $((SECONDS - start)) s"

# 250,000,000 values make an input file of 2,216,125,065 bytes, past what a
# 32-bit file offset reaches.  The host runs the 32-bit x86 build itself, so
# it meets the host kernel's own limit (under qemu it would not).  On tmpfs
# when there is room for it, else in build/.
echo "== matrix: i686-linux writes a case past 2 GiB"
start=$SECONDS
size=2216125065
big=/dev/shm
[ -d "$big" ] && [ "$(df --output=avail -B1 "$big" | tail -n 1)" -gt $((size + (1 << 28))) ] || big=build
large=$(mktemp -d "$big/large-file.XXXXXX")
trap 'rm -rf "$logs" "$large"' EXIT
digest() { # the files program $1 writes on the large case
    (cd "$large" && printf '1\n250000000\n' | "$1") || exit 1
    [ "$(stat -c %s "$large/.10.in")" -eq "$size" ] || {
        echo "$1: .10.in is $(stat -c %s "$large/.10.in") bytes, not $size" >&2
        exit 1
    }
    # A CRC, which any accidental difference changes, at memory speed.
    (cd "$large" && cksum .10.in .10.out && rm .10.in .10.out)
}
want=$(digest "$PWD/build/test/paritygen")
got=$(digest "$PWD/build/i686-linux/paritygen")
[ "$got" = "$want" ] || { printf 'native:\n%s\ni686-linux:\n%s\n' "$want" "$got" >&2; exit 1; }
echo "$got"
echo "written and compared in $((SECONDS - start)) s"
