#!/bin/sh
# usage: processor_models.sh QEMU PARITYGEN PARITYCHECK SCAN_TEST VALUES_LOOP_TEST
#
# The programs on emulated processors that have AVX2 but lack one of the
# instructions a kernel may be built with: each must leave that kernel to
# the portable path and write the same bytes, and say the same verdicts,
# as the run on this processor; and the tables of paths hold what the
# emulated processor runs.  The emulator warns on standard error of the
# model's features it does not emulate: that is not looked at.  A model
# without BMI1 lacks BMI2 too, as real ones do: the C library's string
# functions take BMI2 where it is there, and qemu runs them only with BMI1.
set -u
ulimit -c 0
qemu=$1 gen=$2 check=$3 scan_test=$4 values_test=$5
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
fail=0

# Cases across the vector paths' turns and blocks, one large enough for the
# checker's parts.
cases='6
1
63
2049
30000
600000
40
'
mkdir "$top/native"
(cd "$top/native" && printf '%s' "$cases" | "$gen") || { echo "paritygen failed here"; exit 1; }
# A folder with every kind of verdict: true, a wrong answer, a malformed
# input, an input without its answer.
cp -R "$top/native" "$top/folder"
printf '7' >"$top/folder/.11.out"
printf ' x' >>"$top/folder/.12.in"
rm "$top/folder/.15.out"
(cd "$top/folder" && "$check" >"$top/want" 2>&1; echo "status $?" >>"$top/want")

for model in Haswell-v1 Haswell-v1,-bmi1,-bmi2 Haswell-v1,-bmi2 Haswell-v1,-popcnt Haswell-v1,-abm Haswell-v1,-pclmulqdq; do
    run="timeout 120 $qemu -cpu $model"
    mkdir "$top/$model"
    if ! (cd "$top/$model" && printf '%s' "$cases" | $run "$gen" 2>/dev/null); then
        echo "$model: paritygen failed"
        fail=1
    elif ! diff -r "$top/native" "$top/$model" >/dev/null; then
        echo "$model: paritygen wrote other bytes"
        fail=1
    fi
    (cd "$top/folder" && $run "$check" >"$top/got" 2>"$top/warnings"; echo "status $?" >>"$top/got")
    grep -v "^$(basename "$qemu"): warning: " "$top/warnings" >>"$top/got"
    if ! cmp -s "$top/want" "$top/got"; then
        echo "$model: paritycheck said other lines:"
        diff "$top/want" "$top/got"
        fail=1
    fi
    for t in "$scan_test --gtest_filter=Scan.HasEveryPathTheProcessorRuns" \
        "$values_test --gtest_filter=Lanes.EveryPathWritesWhatThePortableOneWrites"; do
        $run $t >"$top/test" 2>&1 || { echo "$model: $t failed:"; grep -v ' warning: ' "$top/test"; fail=1; }
    done
    rm -rf "${top:?}/$model"
done
[ "$fail" -eq 0 ] && echo "every processor model writes and checks as this one"
exit "$fail"
