#!/usr/bin/env bash
# CI: the release packages.  Makes them twice, from two fresh clones of this
# commit at different paths, one after the other and under another umask,
# and fails unless the programs are the same bytes and the packages hold the
# same files.  Then runs the .exe from the .zip under Wine against the Linux
# program, installs the .deb into a scratch root and runs its program and man
# page there, and fails on any error lintian finds in the .deb.
# Needs what .ci/run installs for it and for the Windows build.
set -euo pipefail
cd "$(dirname "$0")/.."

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
        for preset in windows-x86-release package; do
            cmake --workflow --preset "$preset" >"$top/log" 2>&1 || { cat "$top/log"; exit 1; }
        done
    )
}

# Unpacks the packages made in clone $1 into $2, one folder each.
unpack() {
    mkdir -p "$2/zip" "$2/tgz"
    (cd "$2/zip" && cmake -E tar xf "$1/build/windows-x86-release/$zip")
    tar -xzf "$1/build/package/$tgz" -C "$2/tgz"
    dpkg-deb -R "$1/build/package/$deb" "$2/deb"
}

echo "-- packages of $(git rev-parse --short HEAD), first clone"
make_packages "$top/one"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$top/one/build/package/CPackConfig.cmake")
zip=paritygen-$version-win32.zip
tgz=paritygen-$version-Linux-$(uname -m).tar.gz
deb=paritygen_${version}_$(dpkg --print-architecture).deb
# A stamped time or a path of the clone would now differ.
sleep 2
echo "-- second clone, at another path, another time, under another umask"
(umask 027 && make_packages "$top/second/clone")
unpack "$top/one" "$top/a"
unpack "$top/second/clone" "$top/b"

cmp "$top/one/build/windows-x86-release/paritygen.exe" "$top/second/clone/build/windows-x86-release/paritygen.exe"
cmp "$top/a/zip/paritygen.exe" "$top/one/build/windows-x86-release/paritygen.exe"
cmp "$top/a/deb/usr/bin/paritygen" "$top/b/deb/usr/bin/paritygen"
cmp "$top/a/tgz/${tgz%.tar.gz}/bin/paritygen" "$top/b/tgz/${tgz%.tar.gz}/bin/paritygen"
diff -r "$top/a" "$top/b"
# The same names, modes, owners and times too; the .zip and the .tar.gz are
# the very same bytes.  The .deb's outer ar headers carry the modes of
# cpack's scratch files, which follow the umask, so it is compared inside.
cmp "$top/one/build/windows-x86-release/$zip" "$top/second/clone/build/windows-x86-release/$zip"
cmp "$top/one/build/package/$tgz" "$top/second/clone/build/package/$tgz"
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
man_err=$top/man.err
MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/paritygen.1.gz" 2>"$man_err" >"$top/man.txt"
if [ -s "$man_err" ]; then
    cat "$man_err" >&2
    exit 1
fi
grep -q "^paritygen $version " "$top/man.txt" || { echo "man page without version $version" >&2; exit 1; }
sed -n '1,3p' "$top/man.txt"

echo "-- lintian"
lintian --fail-on error --display-info --pedantic "$top/one/build/package/$deb"
echo "-- packages pass"
