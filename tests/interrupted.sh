#!/bin/sh
# usage: interrupted.sh 'PROGRAM' STATUS
#
# Interrupts PROGRAM (a command, such as "wine paritygen.exe") with SIGINT
# while the count is awaited, while a length is awaited, and again in the
# middle of a large input file, and checks that exactly the finished cases
# stay, byte for byte, and that the run ends with STATUS as the shell
# reports it.  The end-to-end tests do this natively; this is for a build
# the test programs cannot signal themselves, the Windows one under Wine,
# which turns SIGINT into Ctrl+C.
set -u
prog=$1 status=$2
top=$(mktemp -d)
trap 'exec 3>&-; rm -rf "$top"' EXIT
fails=0

# check NAME INPUT WATCH SIZE FINISHED: types INPUT, waits until the file
# WATCH holds SIZE bytes, interrupts, and compares with a run of FINISHED.
check() {
    name=$1 input=$2 watch=$3 size=$4 finished=$5
    mkdir "$top/$name" "$top/$name.want"
    (cd "$top/$name.want" && printf '%s' "$finished" | $prog) || { echo "$name: the reference run failed"; exit 1; }
    cd "$top/$name" || exit 1
    mkfifo "$top/$name.fifo"
    # A background command of a shell without job control starts with
    # SIGINT ignored, and the program would keep it so.
    env --default-signal=INT $prog < "$top/$name.fifo" > "$top/$name.err" 2>&1 &
    pid=$!
    exec 3> "$top/$name.fifo"
    printf "$input" >&3
    k=0
    until [ -f "$watch" ] && [ "$(wc -c < "$watch")" -ge "$size" ]; do
        k=$((k + 1))
        [ $k -gt 3000 ] && { echo "$name: $watch never reached $size bytes"; kill -9 $pid; exit 1; }
        sleep 0.01
    done
    kill -INT $pid
    wait $pid
    rc=$?
    exec 3>&-
    if [ $rc -ne "$status" ]; then
        echo "$name: status $rc, want $status"
        fails=1
    fi
    if ! diff -r "$top/$name.want" "$top/$name" > /dev/null; then
        echo "$name: the files differ from the finished cases:"
        ls -la "$top/$name"
        fails=1
    fi
    cd "$top" || exit 1
}

# Interrupted while the count is awaited, before any case: the run ends as
# an interruption, never as input that ended.  Nothing the program does
# shows that it is reading; a run just before starts Wine's server, so that
# the program starts at once, and it is signalled well after its start.
mkdir "$top/count"
cd "$top/count" || exit 1
printf 0 | $prog
mkfifo "$top/count.fifo"
env --default-signal=INT $prog < "$top/count.fifo" > "$top/count.err" 2>&1 &
pid=$!
exec 3> "$top/count.fifo"
sleep 2
kill -INT $pid
sleep 1
exec 3>&-
wait $pid
rc=$?
if [ $rc -ne "$status" ]; then
    echo "count: status $rc, want $status"
    fails=1
fi
[ -z "$(ls -A)" ] || { echo "count: files written"; ls -la; fails=1; }
cd "$top" || exit 1

check awaited '3\n4\n2\n' .12.in 0 '2 4 2'
check writing '2 5 1000000000\n' .11.in 1048576 '1 5'
[ $fails -eq 0 ] && echo "interrupted runs leave exactly the finished cases"
exit $fails
