#!/usr/bin/env bash
# CI: the documents.  The README.txt in the Windows .zip is pkg/README-windows.txt
# whole, the version put in and nothing else changed, and reads in a plain
# console and Notepad: ASCII only, every line ended by CR LF, at most 80
# columns and 200 lines.  The README of the Linux packages is
# pkg/README-linux.txt with the version, at most 80 columns and 225 lines,
# and holds none of the developers' words.  (Each was 150 lines for two
# programs; a third and a fourth took their sections.)  The man pages fit
# 80 columns.
# The README's table of answers is what tests/answers.sh prints.
# Makes the Windows package and the release program if they are not made.
# Needs unzip, man, and what the Windows build needs.
set -euo pipefail
cd "$(dirname "$0")/.."

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for preset in windows-x86-release release; do
    cmake --workflow --preset "$preset" >"$log" 2>&1 || { cat "$log"; exit 1; }
done

fail() { echo "$0: $*" >&2; exit 1; }

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/windows-x86-release/CPackConfig.cmake)
zip=build/windows-x86-release/paritygen-$version-win32.zip
[ -f "$zip" ] || fail "no $zip"
echo "-- README.txt in $zip"
text=$(mktemp)
trap 'rm -f "$log" "$text"' EXIT
unzip -p "$zip" README.txt >"$text"
LC_ALL=C grep -n '[^ -~'$'\r'']' "$text" && fail "README.txt: characters outside printable ASCII (above)"
LC_ALL=C grep -nv $'\r$' "$text" && fail "README.txt: lines without CR LF (above)"
[ "$(tail -c 2 "$text" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "README.txt: the last line has no CR LF"
LC_ALL=C awk '{ sub(/\r$/, "") } length > 80 { print FNR ": " length " columns"; bad = 1 } END { exit bad }' "$text" ||
    fail "README.txt: lines longer than 80 columns (above)"
lines=$(wc -l <"$text")
[ "$lines" -le 200 ] || fail "README.txt: $lines lines, more than 200"
# configure_file may replace only the version: anything else it took for a
# variable would be lost.
diff <(tr -d '\r' <"$text") <(sed "s/@PROJECT_VERSION@/$version/g" pkg/README-windows.txt) ||
    fail "README.txt is not pkg/README-windows.txt with version $version"
echo "$lines lines, ASCII, CR LF, at most 80 columns"

echo "-- README in the Linux packages"
linux=build/release/README
diff "$linux" <(sed "s/@PROJECT_VERSION@/$version/g" pkg/README-linux.txt) ||
    fail "$linux is not pkg/README-linux.txt with version $version"
LC_ALL=C grep -n '[^ -~]' "$linux" && fail "README: characters outside printable ASCII (above)"
LC_ALL=C awk 'length > 80 { print FNR ": " length " columns"; bad = 1 } END { exit bad }' "$linux" ||
    fail "README: lines longer than 80 columns (above)"
lines=$(wc -l <"$linux")
[ "$lines" -le 225 ] || fail "README: $lines lines, more than 225"
# A user of the package builds nothing: the words of the build belong in
# README.md.
grep -niwE 'cmake|ctest|ninja|git|clone' "$linux" && fail "README: developers' words (above)"
grep -niF -e '--preset' -e 'bench/' "$linux" && fail "README: developers' words (above)"
echo "$lines lines, ASCII, at most 80 columns, none of the developers' words"

echo "-- the man pages at 80 columns"
for page in paritygen.1 paritycheck.1 parityjudge.1 parityplan.1; do
    wide=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "build/release/$page" 2>/dev/null | awk 'length > 80')
    [ -z "$wide" ] || fail "$page: lines longer than 80 columns at MANWIDTH=80: $wide"
done
echo "every line within 80 columns"

echo "-- the README's table of answers"
diff <(awk '/^<!-- tests\/answers.sh output -->$/ { on = 1; next } on && /^<!-- end -->$/ { exit } on' README.md |
    sed -e 's/^    //' -e '/^$/d') <(tests/answers.sh build/release/paritygen) ||
    fail "README.md's table (<) is not what tests/answers.sh prints (>)"
echo "the same as tests/answers.sh prints"
echo "-- documents pass"
