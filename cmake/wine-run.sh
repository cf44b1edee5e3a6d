#!/bin/sh
# Runs one Windows program of the build under Wine: WINEPREFIX=PREFIX wine-run.sh PROGRAM [ARG...]
# The mingw-w64 toolchain files name it as the cross-compiling emulator, and every Windows test
# sets WINEPREFIX to its build tree's prefix, so they all share that prefix and its wineserver.
if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine-run.sh: set WINEPREFIX to the build tree's Wine prefix (build/<preset>/wineprefix)" >&2
    exit 2
fi
prefix=$(realpath -m "$WINEPREFIX")
# wine-prefix.sh found that this machine cannot start the build's programs: say why and end
# with the status that the tests take for "skipped".
if [ -f "$prefix.cannot-start" ]; then
    cat "$prefix.cannot-start" >&2
    exit 77
fi
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# The locale picks the programs' ANSI code page: 1252 for C.UTF-8, 932 for ja_JP.UTF-8.
export LC_ALL="${KZQ_WINE_LOCALE:-C.UTF-8}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Where the kernel runs no 32-bit programs, wine-prefix.sh set up Wine's 32-bit loader as a guest
# of qemu-i386 and named that loader's folder.
# A 64-bit prefix starts every program through the mirror's 64-bit loader, which hands a 32-bit
# one to the emulated loader.
if [ -f "$prefix.emulated" ]; then
    bindir=$(cat "$prefix.emulated")
    if [ -d "$prefix/drive_c/windows/syswow64" ]; then
        exec "$bindir/wine64" "$@"
    fi
    exec "$bindir/wine-preloader" "$bindir/wine" "$@"
fi
exec /usr/lib/wine/wine64 "$@"
