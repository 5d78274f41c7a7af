#!/usr/bin/env bash
# Measures the program as a whole, side by side in one run, each run into a
# fresh folder on tmpfs, against floors that no writer of the same bytes can
# pass:
#   one case of each length in LENS, written by
#     paritygen on the fastest path this processor has, paritygen_portable
#     (the portable path alone), and the 32-bit x86 build (static, run
#     natively) with its fastest path and with the portable one alone,
#     against the write floor: the same bytes from a hot buffer in 64 KiB
#     write() calls (bench/floor.cpp); a length whose file does not fit
#     in what tmpfs has free is skipped, and said so;
#   one case of LEN values, written by paritygen, paritygen_portable, the
#     write floor, cat copying the very same bytes, and the
#     printf-per-value baseline;
#   GEN_SMALL cases of length 1 and GEN_SMALL_100 of length 100, written by
#     paritygen and by bench/files.cpp, which creates and writes the same
#     files with open/write/close, the six system calls a case paritygen
#     makes too.
#   paritycheck: one case of CHECK_LEN values checked on the fastest path
#     (paritycheck) and the portable one alone (paritycheck_portable),
#     against the read floor: the same file opened and read in 64 KiB
#     read() calls (bench/reads.cpp); SMALL cases of length 1 checked,
#     against reading every file of their folder the same way and against
#     a plain fscanf validator of the folder (bench/scanf_check.cpp); peak
#     memory at CHECK_LEN / 10 and CHECK_LEN values.  ONLY=paritycheck
#     measures this alone, without paritygen's figures.
#   parityjudge: JUDGE_SMALL cases of length 5 judged with a tiny right
#     solution, with --jobs 1 and 4, and as many --stress runs (arrays of
#     0 to 20 values, written to memory files), against a plain loop that
#     spawns it on each input (bench/spawns.cpp); one case of JUDGE_LEN values against
#     the solution alone; the judge's peak memory; the runs' folders on
#     tmpfs.  ONLY=parityjudge
#     measures this alone.
# Prints the machine and the date first, then medians over RUNS alternating
# runs (SMALL_RUNS for the checker's and judge's small cases, GEN_SMALL_RUNS for
# paritygen's) and their ratios, peak memory at
# 10^6 and 10^7 values, instructions a value from callgrind for every path
# valgrind runs (start-up removed by subtracting a run of length 0), and
# the per-value micro-benchmark of every path, with its time-stamp-counter
# ticks a value, which stand in for the instructions of a path valgrind
# cannot run, and bench/arm_counts.sh: instructions a value and a byte of
# the 64- and 32-bit ARM builds under qemu-user, on each path, beside
# x86-64's.  Writes a plot of each writer's time over the lengths beside
# the floor's to PLOT (an SVG, bench/figures.svg unless told).
#   bench/run.sh [PLOT]
#   RUNS=21 LEN=10000000 LENS="100000 10000000 100000000" SMALL=100000 SMALL_RUNS=7 GEN_SMALL=20000 GEN_SMALL_100=10000 GEN_SMALL_RUNS=11 bench/run.sh
#   ONLY=paritycheck CHECK_LEN=100000000 bench/run.sh
#   ONLY=parityjudge JUDGE_SMALL=2000 JUDGE_LEN=100000000 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${RUNS:-11}
len=${LEN:-10000000}
read -r -a lens <<<"${LENS:-100000 10000000 100000000}"
small=${SMALL:-100000}
small_runs=${SMALL_RUNS:-5}
gen_small=${GEN_SMALL:-20000}
gen_small_100=${GEN_SMALL_100:-10000}
gen_small_runs=${GEN_SMALL_RUNS:-11}
plot=${1:-bench/figures.svg}
only=${ONLY:-}
check_len=${CHECK_LEN:-100000000}
tools=(/usr/bin/time taskset valgrind objdump)
[[ $only == paritycheck || $only == parityjudge ]] ||
    tools+=(valgrind gnuplot i686-linux-gnu-g++ aarch64-linux-gnu-g++ arm-linux-gnueabihf-g++ qemu-aarch64-static qemu-arm-static)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || {
        echo "bench/run.sh needs $tool (Debian: valgrind, time, gnuplot-nox, g++-i686-linux-gnu," \
            "g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf, qemu-user-static)" >&2
        exit 1
    }
done

echo "paritygen benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
cpu=$(awk -F ': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
flags=" $(awk -F ': ' '/^flags/ { print $2; exit }' /proc/cpuinfo) "
has="" lacks=""
for f in avx2 avx512f avx512bw avx512vl avx512dq avx512vbmi; do
    case $flags in *" $f "*) has+=" $f" ;; *) lacks+=" $f" ;; esac
done
echo "machine: ${cpu:-unknown processor}, $(nproc) cores; has:${has:- none of these}; lacks:${lacks:- none}"

# The programs: this machine's build with the benchmarks, and the 32-bit x86
# build with its portable-only twin, built as the bench preset is.
cmake --workflow --preset bench >/dev/null
bin=$PWD/build/bench
work=$(mktemp -d /dev/shm/paritygen-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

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

# The checker against reading the same files: its verdicts first, which
# must be ok, then the times in alternating runs.
check_part() {
    local dir=$work/check big=$work/check/big small_dir=$work/check/small c p r s z v at kib
    free=$(df --output=avail -B1 "$work" | tail -n 1)
    if ((check_len * 9 * 12 / 10 > free)); then
        echo "paritycheck: skipped: a case of $check_len values needs $((check_len * 9 / 1000000)) MB, and tmpfs has" \
            "$((free / 1000000)) MB free"
        return
    fi
    mkdir -p "$big" "$small_dir"
    (cd "$big" && printf '1 %s\n' "$check_len" | "$bin/paritygen")
    awk -v n="$small" 'BEGIN { print n; for (i = 0; i < n; i++) print 1 }' | (cd "$small_dir" && "$bin/paritygen")
    for prog in paritycheck paritycheck_portable; do
        "$bin/$prog" "$big" >/dev/null || { echo "$prog: the case is not ok" >&2; exit 1; }
    done
    for prog in paritycheck scanf_check; do
        "$bin/$prog" "$small_dir" >/dev/null || { echo "$prog: the small cases are not ok" >&2; exit 1; }
    done
    size=$(stat -c %s "$big/.10.in")
    for f in c p r s z v; do : >"$work/$f"; done
    for ((i = 0; i < runs; i++)); do
        clock '"$bin/reads" "$big/.10.in" >/dev/null' >>"$work/r"
        clock '"$bin/paritycheck" "$big" >/dev/null' >>"$work/c"
        clock '"$bin/paritycheck_portable" "$big" >/dev/null' >>"$work/p"
    done
    for ((i = 0; i < small_runs; i++)); do
        clock '"$bin/reads" "$small_dir" >/dev/null' >>"$work/z"
        clock '"$bin/paritycheck" "$small_dir" >/dev/null' >>"$work/s"
        clock '"$bin/scanf_check" "$small_dir" >/dev/null' >>"$work/v"
    done
    c=$(median <"$work/c"); p=$(median <"$work/p"); r=$(median <"$work/r")
    s=$(median <"$work/s"); z=$(median <"$work/z"); v=$(median <"$work/v")
    echo "paritycheck: one case of $check_len values, $size bytes, on tmpfs; medians of $runs runs"
    awk -v c="$c" -v p="$p" -v r="$r" 'BEGIN {
        printf "  (c) paritycheck          %8.1f ms   c/r %.2f (at most 1.5 wanted)\n", c * 1000, c / r
        printf "  (p) paritycheck_portable %8.1f ms   p/r %.2f\n", p * 1000, p / r
        printf "  (r) read floor           %8.1f ms\n", r * 1000
    }'
    echo "paritycheck: $small cases of length 1; medians of $small_runs runs"
    awk -v s="$s" -v z="$z" -v v="$v" 'BEGIN {
        printf "  (s) paritycheck          %8.1f ms   s/z %.2f (at most 1.1 wanted)   s/v %.2f\n", s * 1000, s / z, s / v
        printf "  (v) scanf validator      %8.1f ms   v/z %.2f\n", v * 1000, v / z
        printf "  (z) read floor           %8.1f ms   (the same files)\n", z * 1000
    }'
    one_processor "$big/.10.in" "$size"
    echo "paritycheck: peak memory (maximum resident set)"
    rm -rf "$small_dir"
    mkdir "$dir/tenth"
    (cd "$dir/tenth" && printf '1 %s\n' $((check_len / 10)) | "$bin/paritygen")
    for prog in paritycheck paritycheck_portable; do
        for at in "$((check_len / 10)):$dir/tenth" "$check_len:$big"; do
            kib=$(/usr/bin/time -f %M "$bin/$prog" "${at#*:}" 2>&1 >/dev/null)
            echo "  $prog, ${at%%:*} values: $kib KiB"
        done
    done
    rm -rf "$dir"
}

# The large case $1 of $2 bytes on one processor (the first this script
# may run on, by taskset), as a small virtual machine has: paritycheck,
# each classifier of this build by bench/classify (the same reader on the
# path named), and paritycheck_portable, against the read floor on that
# processor, alternating; then each x86 classifier's instructions a byte.
one_processor() {
    local file=$1 size=$2 cpu0 k f paths=()
    cpu0=$(taskset -cp $$ | sed 's/.*: //; s/[-,].*//')
    for k in portable avx2 avx512 neon; do
        "$bin/classify" "$k" "$file" >/dev/null 2>&1 && paths+=("$k")
    done
    for f in r1 c1 p1 "${paths[@]/#/k_}"; do : >"$work/$f"; done
    for ((i = 0; i < runs; i++)); do
        clock 'taskset -c "$cpu0" "$bin/reads" "$file" >/dev/null' >>"$work/r1"
        clock 'taskset -c "$cpu0" "$bin/paritycheck" "$file" >/dev/null' >>"$work/c1"
        clock 'taskset -c "$cpu0" "$bin/paritycheck_portable" "$file" >/dev/null' >>"$work/p1"
        for k in "${paths[@]}"; do
            clock 'taskset -c "$cpu0" "$bin/classify" "$k" "$file" >/dev/null' >>"$work/k_$k"
        done
    done
    local r c p
    r=$(median <"$work/r1"); c=$(median <"$work/c1"); p=$(median <"$work/p1")
    echo "paritycheck on one processor (taskset -c $cpu0): the same case; medians of $runs runs"
    awk -v c="$c" -v p="$p" -v r="$r" 'BEGIN {
        printf "  paritycheck              %8.1f ms   /r %.2f (at most 1.5 wanted)\n", c * 1000, c / r
        printf "  paritycheck_portable     %8.1f ms   /r %.2f (at most 2.5 wanted)\n", p * 1000, p / r
    }'
    for k in "${paths[@]}"; do
        awk -v k="$k" -v t="$(median <"$work/k_$k")" -v r="$r" -v c="$c" \
            'BEGIN { printf "  classify %-15s %8.1f ms   /r %.2f   /paritycheck %.2f\n", k, t * 1000, t / r, t / c }'
    done
    awk -v r="$r" 'BEGIN { printf "  (r) read floor           %8.1f ms\n", r * 1000 }'
    # The instructions of the whole check: callgrind's for every path
    # valgrind runs (AVX2 and the portable one), perf's where the processor
    # has a counter it may read; where it has none, the classifier's loop
    # as built, its instructions for a block of 64 bytes, stand in.
    # Two cases, of 10^5 and 2 x 10^5 values, the first's count taken from
    # the second's, which leaves out the start-up.
    local i0 i1 prog s0 s1 one=$work/count/one two=$work/count/two
    mkdir -p "$one" "$two"
    (cd "$one" && printf '1 100000\n' | "$bin/paritygen") && (cd "$two" && printf '1 200000\n' | "$bin/paritygen")
    s0=$(stat -c %s "$one/.10.in"); s1=$(stat -c %s "$two/.10.in")
    echo "paritycheck's instructions a byte (a case of 2 x 10^5 values less one of 10^5)"
    for prog in paritycheck paritycheck_portable; do
        i0=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/$prog" "$one" 2>&1 | sed -n 's/.*Collected : //p')
        i1=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/$prog" "$two" 2>&1 | sed -n 's/.*Collected : //p')
        awk -v p="$prog" -v a="$i0" -v b="$i1" -v s="$((s1 - s0))" \
            'BEGIN { printf "  %-24s %6.2f   (callgrind, which offers no AVX-512: AVX2 at most)\n", p, (b - a) / s }'
    done
    count_perf() { perf stat -x, -e instructions:u "$bin/paritycheck" "$1" 2>&1 >/dev/null | awk -F, '/instructions/ { print $1 }'; }
    if i1=$(count_perf "$two") && [[ $i1 =~ ^[0-9]+$ ]]; then
        i0=$(count_perf "$one")
        awk -v a="$i0" -v b="$i1" -v s="$((s1 - s0))" 'BEGIN { printf "  paritycheck (perf)       %6.2f   (its fastest path)\n", (b - a) / s }'
    else
        echo "  paritycheck (perf)       not counted: perf has no instruction counter here"
    fi
    # A classifier's loop as built: the longest loop of its function, and
    # for one that takes several blocks a turn, the loop within it that
    # takes one, run that many times a turn.
    for k in avx2:1 avx512:8; do
        objdump -d --no-show-raw-insn "$bin/paritycheck" | awk -v k="${k%%:*}" -v turn="${k#*:}" '
            $0 ~ "^[0-9a-f]+ <_Z[0-9]*scan_blocks_" k "[^0-9]" { on = 1; next }
            # Read to the end: objdump, cut short, would fail the pipe.
            on && /^$/ { on = 0 }
            on { addr[n] = $1; sub(/:$/, "", addr[n]); line[n++] = $0 }
            END {
                for (i = 0; i < n; i++)
                    if (line[i] ~ /\tj[a-z]+ +[0-9a-f]+ </) {
                        split(line[i], w, /[ \t]+/)
                        for (j = 0; j < i; j++) if (addr[j] == w[4]) { from[++loops] = j; to[loops] = i }
                    }
                for (l = 1; l <= loops; l++) if (to[l] - from[l] > to[o] - from[o] || !o) o = l
                outer = to[o] - from[o] + 1
                inner = 0
                for (l = 1; l <= loops; l++)
                    if (l != o && from[l] >= from[o] && to[l] <= to[o] && to[l] - from[l] + 1 > inner) inner = to[l] - from[l] + 1
                if (turn == 1 || !inner) { a = outer / 64; what = sprintf("%d instructions a block", outer) }
                else {
                    a = (inner * turn + outer - inner) / (64 * turn)
                    what = sprintf("%d a block, %d more a turn of %d", inner, outer - inner, turn)
                }
                if (o) printf "  %-24s %6.2f   (the loop as built: %s, over 64)\n", "classifier " k, a, what
            }'
    done
}

# The judge against the plainest loop that runs the same solution on the
# same files (bench/spawns.cpp): JUDGE_SMALL cases of length 5 with
# --jobs 1 and --jobs 4, and one case of JUDGE_LEN values against the
# solution alone reading it; the judge's peak memory on both.
judge_part() {
    local dir=$work/judge small_dir=$work/judge/small big=$work/judge/big j f s r one
    local n=${JUDGE_SMALL:-2000} len=${JUDGE_LEN:-10000000}
    mkdir -p "$small_dir" "$big" "$dir/runs"
    # The runs' folders on tmpfs, as $TMPDIR is on most systems: a folder
    # made and removed a case costs far more on a disk's file system.
    export TMPDIR=$dir/runs
    awk -v n="$n" 'BEGIN { print n; for (i = 0; i < n; i++) print 5 }' | (cd "$small_dir" && "$bin/paritygen")
    (cd "$big" && printf '1 %s\n' "$len" | "$bin/paritygen")
    "$bin/parityjudge" --tests "$small_dir" "$bin/tiny_solution" >/dev/null ||
        { echo "parityjudge: the tiny solution is not accepted" >&2; exit 1; }
    "$bin/parityjudge" --stress --seed 1 --runs 10 "$bin/tiny_solution" >/dev/null ||
        { echo "parityjudge --stress: the tiny solution does not pass" >&2; exit 1; }
    for f in j f s r one t; do : >"$work/$f"; done
    for ((i = 0; i < small_runs; i++)); do
        clock '"$bin/spawns" "$bin/tiny_solution" "$small_dir"/.*.in' >>"$work/f"
        clock '"$bin/parityjudge" --tests "$small_dir" "$bin/tiny_solution" >/dev/null' >>"$work/j"
        clock '"$bin/parityjudge" --jobs 4 --tests "$small_dir" "$bin/tiny_solution" >/dev/null' >>"$work/s"
        clock '"$bin/parityjudge" --stress --seed 1 --runs "$n" "$bin/tiny_solution" >/dev/null' >>"$work/t"
    done
    for ((i = 0; i < runs; i++)); do
        clock '"$bin/tiny_solution" <"$big/.10.in" >/dev/null' >>"$work/one"
        clock '"$bin/parityjudge" --time-limit 100 --tests "$big" "$bin/tiny_solution" >/dev/null' >>"$work/r"
    done
    j=$(median <"$work/j"); f=$(median <"$work/f"); s=$(median <"$work/s")
    r=$(median <"$work/r"); one=$(median <"$work/one"); t=$(median <"$work/t")
    echo "parityjudge: $n cases of length 5, the tiny solution; medians of $small_runs runs"
    awk -v j="$j" -v f="$f" -v s="$s" -v t="$t" 'BEGIN {
        printf "  (j) parityjudge          %8.1f ms   j/f %.2f (at most 1.25 wanted)\n", j * 1000, j / f
        printf "  (s) parityjudge --jobs 4 %8.1f ms   j/s %.2f (at least 2.5 wanted on 4 free cores)\n", s * 1000, j / s
        printf "  (t) parityjudge --stress %8.1f ms   t/f %.2f (at most 1.3 wanted: as many runs, arrays of 0 to 20)\n", t * 1000, t / f
        printf "  (f) spawn floor          %8.1f ms   (a plain loop spawning it)\n", f * 1000
    }'
    echo "parityjudge: one case of $len values; medians of $runs runs"
    awk -v r="$r" -v o="$one" 'BEGIN {
        printf "  (r) parityjudge          %8.1f ms   r/o %.2f (at most 1.1 wanted)\n", r * 1000, r / o
        printf "  (o) the solution alone  %8.1f ms\n", o * 1000
    }'
    echo "parityjudge: peak memory (maximum resident set)"
    for at in "$n cases:$small_dir" "$len values:$big"; do
        kib=$(/usr/bin/time -f %M "$bin/parityjudge" --time-limit 100 --tests "${at#*:}" "$bin/tiny_solution" 2>&1 >/dev/null | tail -n 1)
        echo "  parityjudge, ${at%%:*}: $kib KiB"
    done
    rm -rf "$dir"
}

if [[ $only == paritycheck ]]; then
    check_part
    exit 0
fi
if [[ $only == parityjudge ]]; then
    judge_part
    exit 0
fi

cmake --preset i686-linux >/dev/null
cmake --build build/i686-linux --target paritygen >/dev/null
cmake --preset i686-linux -B build/bench-i686-portable -DCMAKE_CXX_FLAGS=-DPARITYGEN_PORTABLE >/dev/null
cmake --build build/bench-i686-portable --target paritygen >/dev/null
i686=$PWD/build/i686-linux/paritygen
i686p=$PWD/build/bench-i686-portable/paritygen

# The paths this processor has, the fastest (the one paritygen takes) last.
"$bin/value_bench" --benchmark_min_time=0.5 2>/dev/null | grep '^values' >"$work/micro"
fastest=$(sed -n 's|^values/\([^/]*\)/.*|\1|p' "$work/micro" | tail -n 1)

# The case of input file $1 written by each program given: the same bytes
# as paritygen's in $work/ref, before any is timed.
same() {
    local input=$1 prog
    shift
    rm -rf "$work/ref"
    mkdir "$work/ref"
    (cd "$work/ref" && "$bin/paritygen" <"$input")
    for prog in "$@"; do
        rm -rf "$work/out"
        mkdir "$work/out"
        (cd "$work/out" && "$prog" <"$input")
        cmp -s "$work/ref/.10.in" "$work/out/.10.in" || { echo "$prog writes other bytes" >&2; exit 1; }
    done
    rm -rf "$work/out"
}

echo "one case of each length, on tmpfs; medians of $runs runs, each writer's time over the write floor's"
printf '  %10s %11s %10s %10s %10s %10s %10s\n' values bytes "floor ms" paritygen portable i686 i686-port
: >"$work/plot.dat"
for n in "${lens[@]}"; do
    # The reference file, one writer's and room to spare: 8.86 bytes a value.
    free=$(df --output=avail -B1 "$work" | tail -n 1)
    if ((n * 9 * 3 > free)); then
        printf '  %10s skipped: its files need %d MB, and tmpfs has %d MB free\n' "$n" $((n * 27 / 1000000)) \
            $((free / 1000000))
        continue
    fi
    printf '1 %s\n' "$n" >"$work/input"
    same "$work/input" "$bin/paritygen_portable" "$i686" "$i686p"
    size=$(stat -c %s "$work/ref/.10.in")
    rm -rf "$work/ref"
    for f in f a p x y; do : >"$work/$f"; done
    for ((i = 0; i < runs; i++)); do
        clock '"$bin/floor" .10.in "$size"' >>"$work/f"
        clock '"$bin/paritygen" <"$work/input"' >>"$work/a"
        clock '"$bin/paritygen_portable" <"$work/input"' >>"$work/p"
        clock '"$i686" <"$work/input"' >>"$work/x"
        clock '"$i686p" <"$work/input"' >>"$work/y"
    done
    f=$(median <"$work/f"); a=$(median <"$work/a"); p=$(median <"$work/p")
    x=$(median <"$work/x"); y=$(median <"$work/y")
    awk -v n="$n" -v s="$size" -v f="$f" -v a="$a" -v p="$p" -v x="$x" -v y="$y" 'BEGIN {
        printf "  %10d %11d %10.1f %10.2f %10.2f %10.2f %10.2f\n", n, s, f * 1000, a / f, p / f, x / f, y / f
    }'
    echo "$n $f $a $p $x $y" >>"$work/plot.dat"
done
echo "  (paritygen and i686 on their fastest path, $fastest here; portable and i686-port on the portable path alone)"

# The same bytes from every writer, before any is timed.
printf '1 %s\n' "$len" >"$work/input"
same "$work/input" "$bin/paritygen_portable" "$bin/baseline"
size=$(stat -c %s "$work/ref/.10.in")
# The small cases: N of length L in "$work/small_L", paritygen's bytes the
# floor's.
small_cases() { # N L
    awk -v n="$1" -v l="$2" 'BEGIN { print n; for (i = 0; i < n; i++) print l }' >"$work/small_$2"
    mkdir "$work/small_ref" "$work/small_files"
    (cd "$work/small_ref" && "$bin/paritygen" <"$work/small_$2")
    (cd "$work/small_files" && "$bin/files" "$1" "$2")
    diff -r "$work/small_ref" "$work/small_files" >/dev/null || { echo "files writes other bytes" >&2; exit 1; }
    rm -rf "$work/small_ref" "$work/small_files"
}
small_cases "$gen_small" 1
small_cases "$gen_small_100" 100

for f in a p f k c s z t y; do : >"$work/$f"; done
for ((i = 0; i < runs; i++)); do
    clock '"$bin/paritygen" <"$work/input"' >>"$work/a"
    clock '"$bin/paritygen_portable" <"$work/input"' >>"$work/p"
    clock '"$bin/floor" .10.in "$size"' >>"$work/f"
    clock 'cat "$work/ref/.10.in" >.10.in' >>"$work/k"
    clock '"$bin/baseline" <"$work/input"' >>"$work/c"
done
for ((i = 0; i < gen_small_runs; i++)); do
    clock '"$bin/paritygen" <"$work/small_1"' >>"$work/s"
    clock '"$bin/files" "$gen_small" 1' >>"$work/z"
    clock '"$bin/paritygen" <"$work/small_100"' >>"$work/t"
    clock '"$bin/files" "$gen_small_100" 100' >>"$work/y"
done
a=$(median <"$work/a"); p=$(median <"$work/p"); f=$(median <"$work/f")
k=$(median <"$work/k"); c=$(median <"$work/c"); s=$(median <"$work/s"); z=$(median <"$work/z")
t=$(median <"$work/t"); y=$(median <"$work/y")

echo "one case of $len values, $size bytes, on tmpfs; medians of $runs runs"
awk -v a="$a" -v p="$p" -v f="$f" -v k="$k" -v c="$c" 'BEGIN {
    printf "  (a) paritygen           %8.1f ms   a/f %.2f\n", a * 1000, a / f
    printf "  (p) paritygen_portable  %8.1f ms   p/f %.2f\n", p * 1000, p / f
    printf "  (f) write floor         %8.1f ms\n", f * 1000
    printf "  (k) cat                 %8.1f ms   k/f %.2f\n", k * 1000, k / f
    printf "  (c) printf baseline     %8.1f ms   c/a %.1f\n", c * 1000, c / a
}'
echo "$gen_small cases of length 1, $gen_small_100 of length 100; medians of $gen_small_runs alternating runs"
awk -v s="$s" -v z="$z" -v t="$t" -v y="$y" 'BEGIN {
    printf "  (s) paritygen, length 1    %8.1f ms   s/z %.2f (at most 1.1 wanted)\n", s * 1000, s / z
    printf "  (z) open/write/close       %8.1f ms\n", z * 1000
    printf "  (t) paritygen, length 100  %8.1f ms   t/y %.2f (at most 1.1 wanted)\n", t * 1000, t / y
    printf "  (y) open/write/close       %8.1f ms\n", y * 1000
}'

echo "peak memory (maximum resident set)"
for prog in paritygen paritygen_portable; do
    for n in 1000000 10000000; do
        rm -rf "$work/out"; mkdir "$work/out"
        kib=$(cd "$work/out" && printf '1 %s\n' "$n" | /usr/bin/time -f %M "$bin/$prog" 2>&1 >/dev/null)
        echo "  $prog, $n values: $kib KiB"
    done
done

echo "instructions a value (callgrind, 10^6 values less a run of 0)"
count() { # program length -> instructions
    rm -rf "$work/out"; mkdir "$work/out"
    (cd "$work/out" && printf '1 %s\n' "$2" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 |
        sed -n 's/.*Collected : //p')
}
per_value() { # label program
    local i0 i1
    i0=$(count "$2" 0)
    i1=$(count "$2" 1000000)
    awk -v p="$1" -v i0="$i0" -v i1="$i1" 'BEGIN { printf "  %-28s %6.1f\n", p, (i1 - i0) / 1e6 }'
}
# valgrind runs no AVX-512: a program whose fastest path needs it would be
# counted on another path, so its path is left to the ticks below.
case $fastest in
avx512*) echo "  paritygen ($fastest)           not counted: valgrind runs no AVX-512; see its ticks below" ;;
*) per_value "paritygen ($fastest)" "$bin/paritygen" ;;
esac
per_value "paritygen_portable" "$bin/paritygen_portable"
per_value "baseline" "$bin/baseline"
per_value "i686 portable" "$i686p"
echo "  i686 fastest path            not counted: valgrind runs no AVX2 in 32-bit programs, and the"
echo "                               micro-benchmark is built for this machine only"

echo "per-value path alone, each path this processor has (Google Benchmark; ticks: of the time-stamp counter, not cycles)"
cat "$work/micro"

# The ARM builds' counts, which no ARM machine here can time, beside this
# machine's.
bench/arm_counts.sh

# Each writer's time over the lengths, beside the floor's, and its ratio
# to the floor's.
mkdir -p "$(dirname "$plot")"
gnuplot <<EOF
set terminal svg size 960,480 dynamic enhanced font "sans,12" background rgb "white"
set output "$plot"
set multiplot layout 1,2 title "One case of n values on tmpfs, medians of $runs runs: ${cpu:-unknown processor}"
set logscale x
set format x "10^{%L}"
set xlabel "values in the case"
set grid
set key below maxrows 3
set logscale y
set ylabel "ms"
plot "$work/plot.dat" using 1:(\$2*1000) with linespoints lt 1 title "write floor", \
     "" using 1:(\$3*1000) with linespoints lt 2 title "paritygen ($fastest)", \
     "" using 1:(\$4*1000) with linespoints lt 3 title "paritygen, portable path", \
     "" using 1:(\$5*1000) with linespoints lt 4 title "32-bit x86 build ($fastest)", \
     "" using 1:(\$6*1000) with linespoints lt 5 title "32-bit x86 build, portable path"
unset logscale y
set yrange [0:*]
set ylabel "time over the write floor's"
plot 1 with lines lt 1 title "write floor", \
     "$work/plot.dat" using 1:(\$3/\$2) with linespoints lt 2 title "paritygen ($fastest)", \
     "" using 1:(\$4/\$2) with linespoints lt 3 title "paritygen, portable path", \
     "" using 1:(\$5/\$2) with linespoints lt 4 title "32-bit x86 build ($fastest)", \
     "" using 1:(\$6/\$2) with linespoints lt 5 title "32-bit x86 build, portable path"
unset multiplot
EOF
echo "plot: $plot"

check_part
judge_part
