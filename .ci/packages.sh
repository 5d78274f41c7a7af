#!/usr/bin/env bash
# CI: the release packages.  Makes them twice, from two fresh clones of this
# commit at different paths, one after the other and under another umask,
# and fails unless the programs are the same bytes and the packages hold the
# same files.  Then runs the .exe from the .zip under Wine against the Linux
# program; runs the program of each .tar.gz (x86-64, and 64- and 32-bit ARM
# under qemu) alone in an empty root against the native build; installs the
# .deb into a scratch root and runs its program and man page there, and
# fails on any error lintian finds in the .deb.
# Needs what .ci/run installs for it, for the Windows build and for the
# cross-builds, the native build (build/test/paritygen), and root, for
# chroot.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$PWD/build/test/paritygen
[ -x "$native" ] || { echo "$0: no $native: run cmake --workflow --preset test first" >&2; exit 1; }

top=$(mktemp -d)
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$top/wine"
    trap 'wineserver -k 2>/dev/null || true; rm -rf "$top"' EXIT
else
    trap 'rm -rf "$top"' EXIT
fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Clones HEAD into $1 and makes both packages there, quietly unless it fails.
make_packages() {
    git clone -q "$PWD" "$1"
    (
        cd "$1"
        for preset in windows-x86-release package package-aarch64 package-armhf; do
            cmake --workflow --preset "$preset" >"$top/log" 2>&1 || { cat "$top/log"; exit 1; }
        done
    )
}

# Unpacks the packages made in clone $1 into $2, one folder each.
unpack() {
    local arch
    mkdir -p "$2/zip" "$2/tgz"
    (cd "$2/zip" && cmake -E tar xf "$1/build/windows-x86-release/$zip")
    tar -xzf "$1/build/package/$tgz" -C "$2/tgz"
    dpkg-deb -R "$1/build/package/$deb" "$2/deb"
    for arch in "${arm[@]}"; do
        mkdir "$2/tgz-$arch"
        tar -xzf "$1/build/package-$arch/${arm_tgz[$arch]}" -C "$2/tgz-$arch"
    done
}

echo "-- packages of $(git rev-parse --short HEAD), first clone"
make_packages "$top/one"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$top/one/build/package/CPackConfig.cmake")
zip=paritygen-$version-win32.zip
tgz=paritygen-$version-Linux-$(uname -m).tar.gz
deb=paritygen_${version}_$(dpkg --print-architecture).deb
# The ARM packages, each made by preset package-ARCH, and the emulator that
# runs their programs here.
arm=(aarch64 armhf)
declare -A arm_tgz=([aarch64]=paritygen-$version-Linux-aarch64.tar.gz [armhf]=paritygen-$version-Linux-armhf.tar.gz)
declare -A arm_qemu=([aarch64]=/usr/bin/qemu-aarch64-static [armhf]=/usr/bin/qemu-arm-static)
# A stamped time or a path of the clone would now differ.
sleep 2
echo "-- second clone, at another path, another time, under another umask"
(umask 027 && make_packages "$top/second/clone")
unpack "$top/one" "$top/a"
unpack "$top/second/clone" "$top/b"

for prog in paritygen paritycheck parityjudge parityplan; do
    cmp "$top/one/build/windows-x86-release/$prog.exe" "$top/second/clone/build/windows-x86-release/$prog.exe"
    cmp "$top/a/zip/$prog.exe" "$top/one/build/windows-x86-release/$prog.exe"
    cmp "$top/a/deb/usr/bin/$prog" "$top/b/deb/usr/bin/$prog"
    cmp "$top/a/tgz/${tgz%.tar.gz}/bin/$prog" "$top/b/tgz/${tgz%.tar.gz}/bin/$prog"
    for arch in "${arm[@]}"; do
        cmp "$top/a/tgz-$arch/${arm_tgz[$arch]%.tar.gz}/bin/$prog" "$top/b/tgz-$arch/${arm_tgz[$arch]%.tar.gz}/bin/$prog"
    done
done
diff -r "$top/a" "$top/b"
# The same names, modes, owners and times too; the .zip and the .tar.gz are
# the very same bytes.  The .deb's outer ar headers carry the modes of
# cpack's scratch files, which follow the umask, so it is compared inside.
cmp "$top/one/build/windows-x86-release/$zip" "$top/second/clone/build/windows-x86-release/$zip"
cmp "$top/one/build/package/$tgz" "$top/second/clone/build/package/$tgz"
for arch in "${arm[@]}"; do
    cmp "$top/one/build/package-$arch/${arm_tgz[$arch]}" "$top/second/clone/build/package-$arch/${arm_tgz[$arch]}"
done
for part in --fsys-tarfile --ctrl-tarfile; do
    diff <(dpkg-deb "$part" "$top/one/build/package/$deb" | tar -tv) \
        <(dpkg-deb "$part" "$top/second/clone/build/package/$deb" | tar -tv)
done
echo "same programs, and the same files in the packages of both builds"

echo "-- the .zip: text in CR LF, the program as the Linux one under Wine"
for f in README.txt LICENSE.txt; do
    if grep -qv $'\r$' "$top/a/zip/$f"; then
        echo "$f has a line without CR LF" >&2
        exit 1
    fi
done
linux=$top/a/deb/usr/bin/paritygen
tests/same_bytes.sh "$linux" "wine $top/a/zip/paritygen.exe"

echo "-- the programs of the .tar.gz packages, alone in an empty root"
# Runs program $1, under emulator $2 if one is given, with the current
# folder as the root of its world: while it runs the folder holds only the
# program and its emulator, and after it only what the program wrote.
# Standard input and output are the caller's.  Exported for same_bytes.sh.
alone() {
    local cmd=(/paritygen) status=0
    cp "$1" paritygen
    if [ -n "${2:-}" ]; then
        cp "$2" .
        cmd=("/${2##*/}" /paritygen)
    fi
    chroot . "${cmd[@]}" || status=$?
    rm -f paritygen ${2:+"${2##*/}"}
    return "$status"
}
export -f alone

# The native build and "alone $@" give the same status, messages and files
# on the bytes of file $1; the status is left in $status, the native build's
# files in $top/want, its messages in $top/want.err.
same_alone() {
    local input=$1 want=0 got=0
    shift
    rm -rf "$top/want" "$top/got"
    mkdir "$top/want" "$top/got"
    (cd "$top/want" && "$native" <"$input" 2>"$top/want.err") || want=$?
    (cd "$top/got" && alone "$@" <"$input" 2>"$top/got.err") || got=$?
    [ "$got" = "$want" ] || { echo "$0: alone $*: status $got where the native build gave $want" >&2; return 1; }
    cmp "$top/want.err" "$top/got.err"
    diff -r "$top/want" "$top/got"
    status=$want
}

# Lengths 5 and 1 as Notepad's "Unicode" saves them: UTF-16 little-endian
# behind its mark, a line each.
printf '\xff\xfe2\0\r\0\n\0005\0\r\0\n\0001\0\r\0\n\0' >"$top/utf16.txt"
printf '2 5 abc\n' >"$top/bad.txt"
bad="paritygen: case 11: expected an array length, found 'abc', which is not a number"
printf '2 5 1\n' >"$top/typical.txt"
(mkdir "$top/typical" && cd "$top/typical" && "$native" <"$top/typical.txt")

# What paritycheck says of the typical run's folder, in every package.
checked=$(printf '%s\n' '.10.in: ok, 5 values, answer -1' '.11.in: ok, 1 value, answer -1' \
    '2 cases: 2 ok, 0 unfinished, 0 wrong answer, 0 malformed, 0 answer alone, 0 not read')
got=$(cd "$top/typical" && wine "$top/a/zip/paritycheck.exe" | tr -d '\r')
[ "$got" = "$checked" ] || { printf '%s: paritycheck.exe under Wine said:\n%s\n' "$0" "$got" >&2; exit 1; }
echo "paritycheck.exe under Wine checks the typical run ok"

# What parityjudge --mistakes says of the typical run's folder, as the
# native build says it: status 1, as every answer there is -1.
judged=$(cd "$top/typical" && "${native%/paritygen}/parityjudge" --mistakes) && exit 1
got=$(cd "$top/typical" && wine "$top/a/zip/parityjudge.exe" --mistakes | tr -d '\r') && exit 1
[ "$got" = "$judged" ] || { printf '%s: parityjudge.exe under Wine said:\n%s\n' "$0" "$got" >&2; exit 1; }
# A solution run under Wine: paritycheck.exe, which finds no case in the
# empty folder it runs in, and so ends with status 1.
ran="2 cases: 0 accepted, 0 wrong answer, 0 time limit exceeded, 2 runtime error, "
got=$(cd "$top/typical" && wine "$top/a/zip/parityjudge.exe" "$top/a/zip/paritycheck.exe" | tr -d '\r' | tail -n 1) &&
    exit 1
case $got in "$ran"*) ;; *) echo "$0: parityjudge.exe said: $got" >&2; exit 1 ;; esac
echo "parityjudge.exe under Wine judges the typical run as the native build does"

# A plan with a spacer in it: what the native build prints, lengths and
# table, is what every package's parityplan prints.
printf '3\n5\n1000 solvable\n10 unsolvable\n' >"$top/plan.txt"
planned=$("${native%/paritygen}/parityplan" <"$top/plan.txt" 2>&1)
case $planned in *"spacer before"*) ;; *) printf '%s: the plan needs no spacer:\n%s\n' "$0" "$planned" >&2; exit 1 ;; esac
got=$(wine "$top/a/zip/parityplan.exe" <"$top/plan.txt" 2>&1 | tr -d '\r')
[ "$got" = "$planned" ] || { printf '%s: parityplan.exe under Wine said:\n%s\n' "$0" "$got" >&2; exit 1; }
echo "parityplan.exe under Wine plans as the native build does"

# paritycheck $1, under emulator $2 if given, alone in an empty root that
# holds the typical run's cases, prints $checked.
check_alone() {
    local dir=$top/check cmd=(/paritycheck)
    rm -rf "$dir" && mkdir "$dir" && cp "$top/typical/".1* "$1" "$dir"
    if [ -n "${2:-}" ]; then
        cp "$2" "$dir"
        cmd=("/${2##*/}" /paritycheck)
    fi
    loads=$(readelf -lW "$1" | grep INTERP; readelf -dW "$1" | grep NEEDED) || true
    [ -z "$loads" ] || { printf '%s needs:\n%s\n' "$1" "$loads" >&2; return 1; }
    got=$(cd "$dir" && chroot . "${cmd[@]}")
    [ "$got" = "$checked" ] || { printf '%s: alone %s said:\n%s\n' "$0" "$1" "$got" >&2; return 1; }
    # And its parityjudge beside it, the solution its paritycheck, the runs'
    # folders in the root's own /tmp.
    local judge=${1%/paritycheck}/parityjudge
    cp "$judge" "$dir"
    mkdir "$dir/tmp"
    got=$(cd "$dir" && chroot . "${cmd[@]%/paritycheck}/parityjudge" --mistakes) && return 1
    [ "$got" = "$judged" ] || { printf '%s: alone %s said:\n%s\n' "$0" "$judge" "$got" >&2; return 1; }
    if [ -z "${2:-}" ]; then
        got=$(cd "$dir" && TMPDIR=/tmp chroot . /parityjudge /paritycheck | tail -n 1) && return 1
        case $got in "$ran"*) ;; *) echo "$0: alone $judge said: $got" >&2; return 1 ;; esac
    fi
}

# parityplan $1, under emulator $2 if given, alone in an empty root,
# prints $planned for the plan.
plan_alone() {
    local dir=$top/plan cmd=(/parityplan)
    rm -rf "$dir" && mkdir "$dir" && cp "$1" "$dir"
    if [ -n "${2:-}" ]; then
        cp "$2" "$dir"
        cmd=("/${2##*/}" /parityplan)
    fi
    loads=$(readelf -lW "$1" | grep INTERP; readelf -dW "$1" | grep NEEDED) || true
    [ -z "$loads" ] || { printf '%s needs:\n%s\n' "$1" "$loads" >&2; return 1; }
    got=$(cd "$dir" && chroot . "${cmd[@]}" <"$top/plan.txt" 2>&1)
    [ "$got" = "$planned" ] || { printf '%s: alone %s said:\n%s\n' "$0" "$1" "$got" >&2; return 1; }
}

programs=("$top/a/tgz/${tgz%.tar.gz}/bin/paritygen")
emulators=("")
for arch in "${arm[@]}"; do
    programs+=("$top/a/tgz-$arch/${arm_tgz[$arch]%.tar.gz}/bin/paritygen")
    emulators+=("${arm_qemu[$arch]}")
done
commands=()
for k in "${!programs[@]}"; do
    p=${programs[$k]}
    q=${emulators[$k]}
    # Nothing to load: no program interpreter, no shared library.
    loads=$(readelf -lW "$p" | grep INTERP; readelf -dW "$p" | grep NEEDED) || true
    [ -z "$loads" ] || { printf '%s needs:\n%s\n' "$p" "$loads" >&2; exit 1; }
    # The UTF-16 lengths are the typical run's.
    same_alone "$top/utf16.txt" "$p" $q
    diff -r "$top/typical" "$top/want"
    # A length that is no number: status 1, one line in plain English, and
    # the case before it whole.
    same_alone "$top/bad.txt" "$p" $q
    [ "$status" = 1 ] || { echo "$0: status $status on '2 5 abc'" >&2; exit 1; }
    [ "$(cat "$top/got.err")" = "$bad" ] || { echo "$0: on '2 5 abc': $(cat "$top/got.err")" >&2; exit 1; }
    [ "$(cd "$top/got" && ls -A)" = "$(printf '.10.in\n.10.out')" ] || { echo "$0: alone $p $q left $(ls -A "$top/got")" >&2; exit 1; }
    cmp "$top/typical/.10.in" "$top/got/.10.in"
    cmp "$top/typical/.10.out" "$top/got/.10.out"
    echo "$(file -b "$p" | cut -d, -f1-2): no interpreter, no library; alone ${q:+under ${q##*/} }it reads UTF-16 and fails as the native build does"
    commands+=("alone $p${q:+ $q}")
    check_alone "${p%/paritygen}/paritycheck" $q
    plan_alone "${p%/paritygen}/parityplan" $q
    echo "and its paritycheck, parityjudge and parityplan, alone, check, judge and plan as the native build does"
done
tests/same_bytes.sh "$native" "${commands[@]}"

echo "-- the .deb, installed by dpkg into a scratch root"
root=$top/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root holds no other package, so the dependencies, shown here,
# cannot be met in it; this system has them, or the program would not run.
dpkg-deb -f "$top/one/build/package/$deb" Depends
dpkg --root="$root" --force-not-root --force-depends --log=/dev/null -i "$top/one/build/package/$deb" \
    >"$top/log" 2>&1 || { cat "$top/log"; exit 1; }
mkdir "$top/run"
(cd "$top/run" && printf '2\n5\n1\n' | "$root/usr/bin/paritygen")
printf '5\r\n428469 65019170 14809359 44645706 32826829 ' | cmp - "$top/run/.10.in"
[ "$(cd "$top/run" && "$root/usr/bin/paritycheck")" = "$checked" ] || { echo "$0: the .deb's paritycheck" >&2; exit 1; }
got=$(cd "$top/run" && "$root/usr/bin/parityjudge" sh -c 'echo -1' | tail -n 1)
case $got in "2 cases: 2 accepted, "*) ;; *) echo "$0: the .deb's parityjudge said: $got" >&2; exit 1 ;; esac
got=$("$root/usr/bin/parityplan" <"$top/plan.txt" 2>&1)
[ "$got" = "$planned" ] || { printf "%s: the .deb's parityplan said:\n%s\n" "$0" "$got" >&2; exit 1; }
man_err=$top/man.err
for prog in paritygen paritycheck parityjudge parityplan; do
    MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$prog.1.gz" 2>"$man_err" >"$top/man.txt"
    if [ -s "$man_err" ]; then
        cat "$man_err" >&2
        exit 1
    fi
    grep -q "^paritygen $version " "$top/man.txt" || { echo "$prog's man page without version $version" >&2; exit 1; }
    if [ "$prog" != paritygen ] && ! awk 'length > 80 { bad = 1 } END { exit bad }' "$top/man.txt"; then
        echo "$prog's man page is wider than 80 columns" >&2
        exit 1
    fi
    sed -n '1,3p' "$top/man.txt"
done

echo "-- lintian"
lintian --fail-on error --display-info --pedantic "$top/one/build/package/$deb" | tee "$top/lintian"
# Not even an informational tag for the hardening: PIE, RELRO, immediate
# binding and _FORTIFY_SOURCE's checked calls.
if grep hardening- "$top/lintian" >/dev/null; then
    echo "$0: the .deb's program lacks some hardening" >&2
    exit 1
fi
echo "-- packages pass"
