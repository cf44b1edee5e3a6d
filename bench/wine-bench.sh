#!/bin/sh
# The benchmark of the shipped Windows libraries: builds the win32 (i686) and win64 (x86_64)
# releases and runs each one's kzq_bench.exe under Wine, where it reads the exports through that
# kzqtools.dll against the C run-time's own text-mode line loop.
#
#   sh bench/wine-bench.sh [kzq_bench options]      (--memory 0 unless they say otherwise)
#
# Where the kernel runs no 32-bit programs, win32 runs under qemu-i386; a machine that can start
# 32-bit Windows programs neither way says so for win32 and times win64 only.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
set -- --memory 0 "$@"
for preset in win32 win64; do
    bits=64
    [ "$preset" = win32 ] && bits=32
    cmake --preset "$preset" >/dev/null
    targets=kzq_bench
    # The guest library that runs the 32-bit build under qemu-i386 where the kernel cannot.
    [ "$bits" = 32 ] && targets="$targets kzq_wine_on_qemu"
    # shellcheck disable=SC2086
    cmake --build --preset "$preset" --target $targets >/dev/null
    prefix="$root/build/$preset/wineprefix"
    echo "== $preset ($([ "$bits" = 32 ] && echo i686 || echo x86_64) kzqtools.dll under Wine)"
    status=0
    sh cmake/wine-prefix.sh start "$prefix" "$bits" >/dev/null || status=$?
    if [ "$status" = 77 ]; then
        cat "$prefix.cannot-start"
        continue
    fi
    [ "$status" = 0 ] || exit "$status"
    if [ -f "$prefix.emulated" ]; then
        echo "(under qemu-i386: both readers run emulated, so their ratios hold; the MB/s and any" \
            "peak memory are the emulator's)"
    fi
    WINEPREFIX="$prefix" sh cmake/wine-run.sh "build/$preset/bin/kzq_bench.exe" "$@" || status=$?
    sh cmake/wine-prefix.sh stop "$prefix"
    [ "$status" = 0 ] || exit "$status"
done
