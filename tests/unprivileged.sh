#!/bin/sh
# usage: unprivileged.sh namespaces|groups TEST PROGRAM... [ARG]...
#
# Runs the test program TEST as a user who is not root, with the programs it
# runs copied beside it into a folder of its own that the user can reach:
# as "nobody" where this runs as root (status 77, a skip, where setpriv is
# missing), as the user itself otherwise.  With groups, the judge holds its
# runs by process groups.
set -u
hold=$1 test=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
mkdir "$dir/tmp"
chmod 1777 "$dir/tmp"
cp "$test" "$dir/"
while [ $# -gt 0 ] && [ -f "$1" ]; do
    cp "$1" "$dir/"
    shift
done
[ "$hold" = groups ] && export PARITYJUDGE_HOLD=group
as=
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "no setpriv to run as nobody" >&2; exit 77; }
    as="setpriv --reuid=nobody --regid=nogroup --clear-groups --"
fi
cd "$dir/tmp" && TMPDIR=$dir/tmp HOME=$dir/tmp $as "$dir/$(basename "$test")" "$@"
