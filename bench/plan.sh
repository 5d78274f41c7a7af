#!/usr/bin/env bash
# Measures parityplan: how many of 100 cases asked solvable near 10^5 and
# near 10^6 the defaults meet, and the spacers' values (bench/plan_bench.cpp);
# the time of a plan of 20 cases asked solvable near 10^6 beside the time
# paritygen_portable takes to write the cases it plans, spacers and all,
# into a folder on tmpfs (medians of RUNS alternating runs, and their
# ratio); and parityplan's peak memory for one case near 10^5 and near
# 10^7, which is to be the same.
#   bench/plan.sh                      (after cmake --workflow --preset bench)
#   RUNS=21 bench/plan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-11}
build=build/bench
for prog in plan_bench parityplan paritygen_portable; do
    [ -x "$build/$prog" ] || { echo "$0: no $build/$prog: run cmake --workflow --preset bench first" >&2; exit 1; }
done
echo "-- $(uname -nm), $(date -u '+%Y-%m-%d %H:%M UTC')"
"$build/plan_bench" 100000 100
"$build/plan_bench" 1000000 100

top=$(mktemp -d /dev/shm/plan.XXXXXX)
trap 'rm -rf "$top"' EXIT
{
    echo 20
    for _ in $(seq 20); do echo 1000000 solvable; done
} >"$top/plan"
"$build/parityplan" <"$top/plan" >"$top/lengths" 2>"$top/table"
tail -n 1 "$top/table"

# Nanoseconds of one run of the shell command $1.
took() {
    local t0 t1
    t0=$(date +%s%N)
    sh -c "$1"
    t1=$(date +%s%N)
    echo $((t1 - t0))
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
plan=() gen=()
mkdir "$top/out"
for _ in $(seq "$runs"); do
    plan+=("$(took "'$build/parityplan' <'$top/plan' >/dev/null 2>&1")")
    rm -f "$top"/out/.[0-9]*
    gen+=("$(took "cd '$top/out' && '$PWD/$build/paritygen_portable' <'$top/lengths'")")
done
p=$(printf '%s\n' "${plan[@]}" | median)
g=$(printf '%s\n' "${gen[@]}" | median)
awk -v p="$p" -v g="$g" -v n="$runs" 'BEGIN {
    printf "20 cases near 10^6: parityplan %.3f s, paritygen_portable writing them %.3f s: %.2f times (medians of %d)\n",
        p / 1e9, g / 1e9, p / g, n }'

for len in 100000 10000000; do
    peak=$(printf '1\n%s solvable\n' "$len" | /usr/bin/time -f %M "$build/parityplan" 2>&1 >/dev/null | tail -n 1)
    echo "one case near $len: peak $peak KiB"
done
