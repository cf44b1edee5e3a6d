#!/bin/sh
# The benchmark of the shipped Windows libraries: builds the win32 (i686) and win64 (x86_64)
# releases and runs each one's kzq_bench.exe under Wine, where it reads the exports through that
# kzqtools.dll against the C run-time's own text-mode line loop.
#
#   sh bench/wine-bench.sh [kzq_bench options]      (--memory 0 unless they say otherwise)
#
# A machine that cannot start 32-bit Windows programs says so for win32 and times win64 only.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
set -- --memory 0 "$@"
for preset in win32 win64; do
    bits=64
    [ "$preset" = win32 ] && bits=32
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target kzq_bench >/dev/null
    prefix="$root/build/$preset/wineprefix"
    echo "== $preset ($([ "$bits" = 32 ] && echo i686 || echo x86_64) kzqtools.dll under Wine)"
    status=0
    sh cmake/wine-prefix.sh start "$prefix" "$bits" >/dev/null || status=$?
    if [ "$status" = 77 ]; then
        cat "$prefix.cannot-start"
        continue
    fi
    [ "$status" = 0 ] || exit "$status"
    WINEPREFIX="$prefix" sh cmake/wine-run.sh "build/$preset/bin/kzq_bench.exe" "$@" || status=$?
    sh cmake/wine-prefix.sh stop "$prefix"
    [ "$status" = 0 ] || exit "$status"
done
