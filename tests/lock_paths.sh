#!/bin/sh
# usage: lock_paths.sh 'PARITYGEN' 'PARITYCHECK' [bind]
#
# The Windows build under Wine: while PARITYGEN (a command, such as "wine
# paritygen.exe") holds a folder, waiting for a length, PARITYCHECK --write
# names the folder other ways, and must stop at once each time (status 2,
# "another run is writing in ..."): a symbolic link to it, a path through a
# folder inside it and back (sub\..), a second drive letter over a folder
# above it; or, with "bind", a bind mount of it, where the test may make one
# (status 77, skipped, where it may not).  The lock is the folder's
# identity, not its path.
set -u
gen=$1 check=$2 bind=${3:-}
: "${WINEPREFIX:?lock_paths.sh runs in the tests' Wine prefix}"
top=$(mktemp -d)
drive=
bound=
cleanup() {
    exec 3>&-
    [ -n "$bound" ] && umount "$top/bind"
    [ -n "$drive" ] && rm -f "$WINEPREFIX/dosdevices/$drive"
    rm -rf "$top"
}
trap cleanup EXIT
mkdir "$top/run" "$top/run/sub"
cd "$top" || exit 1
# The other names, made before the first run starts: Wine takes a folder's
# volume serial number from the deepest drive over it, so a drive letter
# made while the run holds the folder would give the folder another
# identity from then on (the Windows guide says so).
if [ -n "$bind" ]; then
    mkdir bind
    mount --bind run bind 2>/dev/null && bound=yes
    paths=${bound:+'bind\.10.in'}
else
    # A drive letter of the prefix that no other drive takes, over $top.
    for d in p q r s t u v w x y; do
        [ -e "$WINEPREFIX/dosdevices/$d:" ] && continue
        ln -s "$top" "$WINEPREFIX/dosdevices/$d:" && drive=$d: && break
    done
    [ -n "$drive" ] || { echo "no free drive letter in the prefix"; exit 1; }
    ln -s run link
    paths="link\\.10.in run\\sub\\..\\.10.in $drive\\run\\.10.in"
fi

cd "$top/run" || exit 1
mkfifo "$top/fifo"
$gen <"$top/fifo" >"$top/first.err" 2>&1 &
pid=$!
exec 3>"$top/fifo"
printf '2 5 ' >&3
# Two minutes at most: under Wine a first run on a loaded machine can take
# half of one just to start.
k=0
until [ -f .11.in ]; do
    k=$((k + 1))
    [ $k -gt 12000 ] && { echo "the first run never reached case 11"; kill -9 $pid; exit 1; }
    sleep 0.01
done
cd "$top" || exit 1

fails=0
for path in $paths; do
    $check --write "$path" >/dev/null 2>"$top/second.err"
    rc=$?
    if [ $rc -ne 2 ] || ! grep -q 'another run is writing in' "$top/second.err"; then
        printf '%s\n' "--write $path: status $rc, said: $(tr -d '\r' <"$top/second.err")"
        fails=1
    fi
done

printf '1 ' >&3
exec 3>&-
wait $pid
rc=$?
[ $rc -eq 0 ] || { echo "first run: status $rc"; cat "$top/first.err"; fails=1; }
[ $fails -eq 0 ] || exit 1
if [ -n "$bind" ] && [ -z "$bound" ]; then
    echo "skipped: no bind mount can be made here (root may make one)"
    exit 77
fi
printf '%s\n' "a folder named another way is the same folder to the lock: $paths"
