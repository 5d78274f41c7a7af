#!/usr/bin/env bash
# Measures the program as a whole, side by side in one run, each run into a
# fresh folder on tmpfs:
#   one case of LEN values, written by
#     (a) paritygen, on the fastest path this processor has,
#     (p) paritygen_portable, the same program with the portable path alone,
#     (f) the write floor: the same number of bytes from a hot buffer in
#         64 KiB write() calls (bench/floor.cpp),
#     (k) cat copying the very same bytes,
#     (c) the printf-per-value baseline;
#   SMALL cases of length 1, written by paritygen and by bench/files.cpp,
#   which creates and writes the same files with open/write/close.
# Prints medians over RUNS alternating runs (SMALL_RUNS for the small
# cases) and their ratios, peak memory at 10^6 and 10^7 values,
# instructions per value from callgrind (start-up removed by subtracting a
# run of length 0), and the per-value micro-benchmark of every path.
#   bench/run.sh            RUNS=21 LEN=10000000 SMALL=100000 SMALL_RUNS=7 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-11}
len=${LEN:-10000000}
small=${SMALL:-100000}
small_runs=${SMALL_RUNS:-5}
for tool in valgrind /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (Debian: valgrind, time)" >&2; exit 1; }
done

cmake --workflow --preset bench >/dev/null
bin=$PWD/build/bench
work=$(mktemp -d /dev/shm/paritygen-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The same bytes from every writer, before any is timed.
printf '1 %s\n' "$len" >"$work/input"
mkdir "$work/ref"
(cd "$work/ref" && "$bin/paritygen" <"$work/input")
size=$(stat -c %s "$work/ref/.10.in")
for prog in paritygen_portable baseline; do
    mkdir "$work/$prog"
    (cd "$work/$prog" && "$bin/$prog" <"$work/input")
    cmp -s "$work/ref/.10.in" "$work/$prog/.10.in" || { echo "$prog writes other bytes" >&2; exit 1; }
    rm -rf "${work:?}/$prog"
done
awk -v n="$small" 'BEGIN { print n; for (i = 0; i < n; i++) print 1 }' >"$work/small"
mkdir "$work/small_ref" "$work/small_files"
(cd "$work/small_ref" && "$bin/paritygen" <"$work/small")
(cd "$work/small_files" && "$bin/files" "$small")
diff -r "$work/small_ref" "$work/small_files" >/dev/null || { echo "files writes other bytes" >&2; exit 1; }
rm -rf "$work/small_ref" "$work/small_files"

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

for f in a p f k c s z; do : >"$work/$f"; done
for ((i = 0; i < runs; i++)); do
    clock '"$bin/paritygen" <"$work/input"' >>"$work/a"
    clock '"$bin/paritygen_portable" <"$work/input"' >>"$work/p"
    clock '"$bin/floor" .10.in "$size"' >>"$work/f"
    clock 'cat "$work/ref/.10.in" >.10.in' >>"$work/k"
    clock '"$bin/baseline" <"$work/input"' >>"$work/c"
done
for ((i = 0; i < small_runs; i++)); do
    clock '"$bin/paritygen" <"$work/small"' >>"$work/s"
    clock '"$bin/files" "$small"' >>"$work/z"
done
a=$(median <"$work/a"); p=$(median <"$work/p"); f=$(median <"$work/f")
k=$(median <"$work/k"); c=$(median <"$work/c"); s=$(median <"$work/s"); z=$(median <"$work/z")

echo "one case of $len values, $size bytes, on tmpfs; medians of $runs runs"
awk -v a="$a" -v p="$p" -v f="$f" -v k="$k" -v c="$c" 'BEGIN {
    printf "  (a) paritygen           %8.1f ms   a/f %.2f\n", a * 1000, a / f
    printf "  (p) paritygen_portable  %8.1f ms   p/f %.2f\n", p * 1000, p / f
    printf "  (f) write floor         %8.1f ms\n", f * 1000
    printf "  (k) cat                 %8.1f ms   k/f %.2f\n", k * 1000, k / f
    printf "  (c) printf baseline     %8.1f ms   c/a %.1f\n", c * 1000, c / a
}'
echo "$small cases of length 1; medians of $small_runs runs"
awk -v s="$s" -v z="$z" 'BEGIN {
    printf "  (s) paritygen           %8.1f ms   s/z %.2f\n", s * 1000, s / z
    printf "  (z) open/write/close    %8.1f ms\n", z * 1000
}'

echo "peak memory (maximum resident set)"
for prog in paritygen paritygen_portable; do
    for n in 1000000 10000000; do
        rm -rf "$work/out"; mkdir "$work/out"
        kib=$(cd "$work/out" && printf '1 %s\n' "$n" | /usr/bin/time -f %M "$bin/$prog" 2>&1 >/dev/null)
        echo "  $prog, $n values: $kib KiB"
    done
done

echo "instructions per value (callgrind, 10^6 values less a run of 0)"
count() { # program length -> instructions
    rm -rf "$work/out"; mkdir "$work/out"
    (cd "$work/out" && printf '1 %s\n' "$2" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 |
        sed -n 's/.*Collected : //p')
}
for prog in paritygen paritygen_portable baseline; do
    i0=$(count "$bin/$prog" 0)
    i1=$(count "$bin/$prog" 1000000)
    awk -v p="$prog" -v i0="$i0" -v i1="$i1" 'BEGIN { printf "  %-20s %6.1f\n", p, (i1 - i0) / 1e6 }'
done

echo "per-value path alone, each path this processor has (Google Benchmark)"
"$bin/value_bench" --benchmark_min_time=0.5 2>/dev/null | grep '^values'
