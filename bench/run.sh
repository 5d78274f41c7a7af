#!/usr/bin/env bash
# Measures the program as a whole, side by side in one run:
#   (a) paritygen writing one case of LEN values into a folder on tmpfs;
#   (b) cat copying the very same bytes into the same folder: the floor;
#   (c) the printf-per-value baseline writing the same case.
# Prints medians over RUNS alternating runs and the ratios a/b and c/a, peak
# memory at 10^6 and 10^7 values, instructions per value from callgrind
# (start-up removed by subtracting a run of length 0), and the per-value
# micro-benchmark.
#   bench/run.sh            RUNS=15 LEN=10000000 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-11}
len=${LEN:-10000000}
for tool in valgrind /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (Debian: valgrind, time)" >&2; exit 1; }
done

cmake --workflow --preset bench >/dev/null
bin=$PWD/build/bench
work=$(mktemp -d /dev/shm/paritygen-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

printf '1 %s\n' "$len" >"$work/input"
mkdir "$work/ref"
(cd "$work/ref" && "$bin/paritygen" <"$work/input")
size=$(stat -c %s "$work/ref/.10.in")
mkdir "$work/base"
(cd "$work/base" && "$bin/baseline" <"$work/input")
cmp -s "$work/ref/.10.in" "$work/base/.10.in" || { echo "baseline writes other bytes" >&2; exit 1; }
rm -rf "$work/base"

# Seconds taken by one command, run in a fresh folder of its own.
clock() {
    rm -rf "$work/out"
    mkdir "$work/out"
    local t0=$EPOCHREALTIME
    (cd "$work/out" && eval "$1")
    local t1=$EPOCHREALTIME
    awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/a"; : >"$work/b"; : >"$work/c"
for ((k = 0; k < runs; k++)); do
    clock '"$bin/paritygen" <"$work/input"' >>"$work/a"
    clock 'cat "$work/ref/.10.in" >.10.in' >>"$work/b"
    clock '"$bin/baseline" <"$work/input"' >>"$work/c"
done
a=$(median <"$work/a"); b=$(median <"$work/b"); c=$(median <"$work/c")

echo "one case of $len values, $size bytes, on tmpfs; medians of $runs runs"
awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN {
    printf "  (a) paritygen  %8.1f ms\n", a * 1000
    printf "  (b) cat        %8.1f ms\n", b * 1000
    printf "  (c) baseline   %8.1f ms\n", c * 1000
    printf "  a/b %.2f   c/a %.1f\n", a / b, c / a
}'

echo "peak memory (maximum resident set)"
for n in 1000000 10000000; do
    rm -rf "$work/out"; mkdir "$work/out"
    kib=$(cd "$work/out" && printf '1 %s\n' "$n" | /usr/bin/time -f %M "$bin/paritygen" 2>&1 >/dev/null)
    echo "  $n values: $kib KiB"
done

echo "instructions per value (callgrind, 10^6 values less a run of 0)"
count() { # program length -> instructions
    rm -rf "$work/out"; mkdir "$work/out"
    (cd "$work/out" && printf '1 %s\n' "$2" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 |
        sed -n 's/.*Collected : //p')
}
for prog in paritygen baseline; do
    i0=$(count "$bin/$prog" 0)
    i1=$(count "$bin/$prog" 1000000)
    awk -v p="$prog" -v i0="$i0" -v i1="$i1" 'BEGIN { printf "  %-10s %6.1f\n", p, (i1 - i0) / 1e6 }'
done

echo "per-value path (Google Benchmark)"
"$bin/value_bench" --benchmark_min_time=0.5 2>/dev/null | grep '^values'
