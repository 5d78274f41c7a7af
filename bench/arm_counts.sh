#!/usr/bin/env bash
# Instructions a value of paritygen and a byte of paritycheck on the ARM
# builds, where no ARM machine is at hand: each program run under qemu-user
# with -d in_asm,exec,nochain, which logs the listing of every block it
# translates and a line each time a block runs (no chaining, so none runs
# unlogged); a block's instructions are counted from its listing and added
# at each of its runs.  The start-up is cancelled by the difference of two
# sizes.  Beside them, the x86-64 counts by callgrind, the same way.
#   bench/arm_counts.sh
#   VALUES="100000 200000" bench/arm_counts.sh
# Counts: for each build (aarch64, armhf, x86-64), the program on its fastest
# path and on the portable one alone (a build with PARITYGEN_PORTABLE), and
# for armhf also the fastest path on a processor without NEON (qemu's
# cortex-r5f), which takes the portable row of the kernel table.
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a sizes <<<"${VALUES:-100000 200000}"
[ ${#sizes[@]} -eq 2 ] || { echo "$0: VALUES holds two sizes" >&2; exit 1; }
for tool in qemu-aarch64-static qemu-arm-static valgrind llvm-mca; do
    command -v "$tool" >/dev/null || { echo "$0 needs $tool (Debian: qemu-user-static, valgrind, llvm)" >&2; exit 1; }
done

bin=$PWD/build/bench
work=$(mktemp -d /dev/shm/paritygen-arm.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The two programs of a preset, and their portable-only twins beside them.
build() { # preset
    cmake --preset "$1" >/dev/null
    cmake --build "build/$1" --target paritygen paritycheck >/dev/null
    cmake --preset "$1" -B "build/$1-portable" -DCMAKE_CXX_FLAGS=-DPARITYGEN_PORTABLE >/dev/null
    cmake --build "build/$1-portable" --target paritygen paritycheck >/dev/null
}
build aarch64-linux
build arm-linux
cmake --workflow --preset bench >/dev/null

# The instructions program $2 runs with arguments $3 ... under the emulator
# and options $1, standard input its own, in the folder $work/run.
qemu_count() {
    local log=$work/log
    rm -f "$log"
    mkfifo "$log"
    awk -v hot="$work/hot.s" '
        # A block listed: its first address, its instructions, and their
        # text without the address and the encoding (one word on 64-bit
        # ARM, one or two halfwords in Thumb, in a field of fixed width).
        function key(a) { sub(/^0x/, "", a); sub(/:$/, "", a); sub(/^0+/, "", a); return a }
        /^IN:/ { pc = ""; n = 0; body = ""; listing = 1; next }
        listing && /^0x[0-9a-f]+:/ {
            if (pc == "") pc = key($1)
            n++
            line = substr($0, 14)
            sub(/^[0-9a-f]+( [0-9a-f]+)? +/, "", line)
            body = body line "\n"
            next
        }
        listing { if (pc != "") { size[pc] = n; text[pc] = body }; listing = 0 }
        # A block run: "Trace 0: host [cs_base/pc/flags/cflags] name".
        /^Trace / { split($0, f, "/"); k = key(f[2]); total += size[k]; runs[k]++ }
        # The block that ran the most instructions, for llvm-mca.
        END {
            for (k in runs)
                if (runs[k] * size[k] > most) { most = runs[k] * size[k]; top = k }
            printf "%s", text[top] >hot
            printf "%d\n", total
        }
    ' "$log" >"$work/count" &
    local awk_pid=$!
    local emulator=$1
    shift
    # shellcheck disable=SC2086
    (cd "$work/run" && $emulator -d in_asm,exec,nochain -D "$log" "$@") >/dev/null
    wait "$awk_pid"
    cat "$work/count"
}

# Instructions a cycle of the hottest block of the last run under qemu, by
# llvm-mca's model of processor $2 for target $1, the branches left out
# (the block is run as a loop).
ipc() {
    grep -vE '^(b|bl|bx|cbz|cbnz|tbz|tbnz)(\.[a-z]+)? ' "$work/hot.s" >"$work/hot-mca.s"
    llvm-mca -mtriple="$1" -mcpu="$2" -iterations=100 "$work/hot-mca.s" 2>/dev/null | sed -n 's/^IPC: *//p'
}

# The instructions program $2 runs with arguments $3 ... under callgrind.
callgrind_count() {
    shift
    (cd "$work/run" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p')
}

# A fresh, empty $work/run.
fresh() {
    rm -rf "$work/run"
    mkdir "$work/run"
}

# Instructions a value of paritygen: counter emulator program.
per_value() {
    local i=() n
    for n in "${sizes[@]}"; do
        fresh
        i+=("$(printf '1 %s\n' "$n" | "$1" "$2" "$3")")
    done
    awk -v a="${i[0]}" -v b="${i[1]}" -v m="${sizes[0]}" -v n="${sizes[1]}" 'BEGIN { printf "%.1f", (b - a) / (n - m) }'
}

# Instructions a byte of paritycheck on a case of each size, written by
# this machine's paritygen: counter emulator program.
per_byte() {
    local i=() s=() n
    for n in "${sizes[@]}"; do
        fresh
        (cd "$work/run" && printf '1 %s\n' "$n" | "$bin/paritygen" >/dev/null)
        s+=("$(stat -c %s "$work/run/.10.in")")
        i+=("$("$1" "$2" "$3" "$work/run")")
    done
    awk -v a="${i[0]}" -v b="${i[1]}" -v m="${s[0]}" -v n="${s[1]}" 'BEGIN { printf "%.2f", (b - a) / (n - m) }'
}

# One row: what, counter, emulator, the two programs, the goals a value and
# a byte, if any, and for the ARM builds' fastest paths the llvm-mca target
# and models: the cycles a value and a byte the counts come to at the hot
# loop's instructions a cycle.
row() {
    local v b cv="" cb="" cpu
    v=$(per_value "$2" "$3" "$(realpath "$4")")
    if [ -n "${8:-}" ]; then
        for cpu in ${9}; do
            cv+=" $(awk -v n="$v" -v ipc="$(ipc "$8" "$cpu")" 'BEGIN { printf "%.1f", n / ipc }')"
        done
    fi
    b=$(per_byte "$2" "$3" "$(realpath "$5")")
    if [ -n "${8:-}" ]; then
        for cpu in ${9}; do
            cb+=" $(awk -v n="$b" -v ipc="$(ipc "$8" "$cpu")" 'BEGIN { printf "%.2f", n / ipc }')"
        done
    fi
    printf '  %-40s %8s %5s %8s %5s %12s %12s\n' "$1" "$v" "${6:-}" "$b" "${7:-}" "${cv# }" "${cb# }"
}
a64=build/aarch64-linux arm=build/arm-linux
echo "instructions a value of paritygen and a byte of paritycheck: runs of ${sizes[0]} and ${sizes[1]} values, the difference;"
echo "cycles: those instructions at the hot loop's instructions a cycle in llvm-mca's models"
echo "(64-bit ARM: Cortex-A72 and A53; 32-bit ARM: Cortex-A72, by LLVM's Cortex-A57 model, the one it has)"
printf '  %-40s %8s %5s %8s %5s %12s %12s\n' "build, path" "a value" goal "a byte" goal "cycles/value" "cycles/byte"
row "aarch64, fastest (qemu)" qemu_count qemu-aarch64-static $a64/paritygen $a64/paritycheck 20 4 \
    aarch64-linux-gnu "cortex-a72 cortex-a53"
row "aarch64, portable alone (qemu)" qemu_count qemu-aarch64-static $a64-portable/paritygen $a64-portable/paritycheck
row "armhf, fastest (qemu, cortex-a15)" qemu_count "qemu-arm-static -cpu cortex-a15" $arm/paritygen $arm/paritycheck 35 5 \
    thumbv7a-linux-gnueabihf cortex-a57
row "armhf, without NEON (qemu, cortex-r5f)" qemu_count "qemu-arm-static -cpu cortex-r5f" $arm/paritygen $arm/paritycheck
row "armhf, portable alone (qemu)" qemu_count qemu-arm-static $arm-portable/paritygen $arm-portable/paritycheck
row "x86-64, fastest (callgrind)" callgrind_count "" "$bin/paritygen" "$bin/paritycheck"
row "x86-64, portable alone (callgrind)" callgrind_count "" "$bin/paritygen_portable" "$bin/paritycheck_portable" "" 5
