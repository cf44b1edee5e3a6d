#!/bin/sh
# Builds the 32-bit Windows release package into dist/ and shows it working under Wine: the
# packaged kzqdump.exe reads a sample export through the packaged library, and svcremove.exe
# answers a call without its argument. A machine that cannot start 32-bit programs says so
# instead.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh

cmake --preset win32
cmake --build --preset win32
rm -rf dist
cmake --install build/win32 --prefix dist
echo "== dist/"
ls -l dist

prefix="$PWD/build/win32/wineprefix"
status=0
sh cmake/wine-prefix.sh start "$prefix" 32 || status=$?
if [ "$status" -eq 77 ]; then
    echo "== no demonstration on this machine"
    exit 0
fi
[ "$status" -eq 0 ] || exit "$status"
trap 'sh cmake/wine-prefix.sh stop "$prefix"' EXIT
export WINEPREFIX="$prefix"
echo "== dist/kzqdump.exe tests/data/example.reg (under Wine)"
sh cmake/wine-run.sh dist/kzqdump.exe "Z:$(pwd | tr / '\\')\\tests\\data\\example.reg"
echo "== dist/svcremove.exe without its argument (under Wine)"
status=0
sh cmake/wine-run.sh dist/svcremove.exe || status=$?
echo "exit status $status"
