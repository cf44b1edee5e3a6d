#!/bin/sh
# Starts or stops the Wine prefix that a test run shares: wine-prefix.sh start|stop PREFIX [32|64]
#
# start makes the prefix if needed and keeps one wineserver alive for the whole run. Without
# it Wine stops the service manager about a second after the last program ends, so services
# would vanish between two test commands.
#
# For a 32-bit build (32) it first checks that Wine's 32-bit loader starts. Where the kernel runs
# no 32-bit programs, the loader runs as a guest of qemu-i386 instead (wine-on-qemu/set-up.sh,
# with the guest library that the build made in its wine-on-qemu folder), in a 32-bit prefix;
# start then names the mirror's loader folder in PREFIX.emulated, which wine-run.sh reads.
# Only where neither way can start a 32-bit program (wine32 or qemu-user missing) does start write
# why into PREFIX.cannot-start, print it and end with status 77, which the tests take for
# "skipped"; wine-run.sh answers every program of the build the same way. The file stays after
# the run, so that the test command can say why (CTest shows no output of a skipped test); the
# next start checks again. Emulation that fails for another reason fails the start.
#
# A 64-bit prefix (64) serves 32-bit programs too, as 64-bit Windows does: the installers, which
# write the 64-bit and the 32-bit registry views. Where the 32-bit loader needs the emulation, the
# prefix runs from the same mirror, whose 64-bit loader hands each 32-bit program to the emulated
# one; where no way starts a 32-bit program, the 64-bit programs still run.
set -eu
action=$1
prefix=$(realpath -m "$2")
bits=${3:-64}
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
loader32=/usr/lib/wine/wine
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=$(command -v wineserver)
cannot_start="$prefix.cannot-start"
# The qemu-i386 guest library that the build made (cmake/wine-on-qemu).
guest_library="$(dirname "$prefix")/wine-on-qemu/guest_fixes.so"
emulated="$prefix.emulated"

# Prints why this machine cannot start 32-bit Windows programs, or nothing when it can.
loader32_problem() {
    if [ ! -e "$loader32" ]; then
        echo "Wine's 32-bit loader $loader32 is not installed (package wine32:i386)"
    elif ! message=$("$loader32" --version 2>&1 >/dev/null); then
        echo "Wine's 32-bit loader does not start here (${message##*: })"
    fi
}

# Runs a Windows program: through the native loader, or through the emulated one once emulate32
# has named its folder in $bindir.
bindir=
wine() {
    if [ -n "$bindir" ] && [ "$bits" = 64 ]; then
        "$bindir/wine64" "$@"
    elif [ -n "$bindir" ]; then
        "$bindir/wine-preloader" "$bindir/wine" "$@"
    else
        /usr/lib/wine/wine64 "$@"
    fi
}

# Runs Wine's 32-bit loader under qemu-i386 from here on, and names the mirror's loader folder in
# $emulated for wine-run.sh. Fails, saying why, where the emulation does not start.
emulate32() {
    if [ ! -f "$guest_library" ]; then
        echo "wine-prefix.sh: $guest_library is missing: build the 32-bit preset first" >&2
        exit 1
    fi
    bindir=$(sh "$(dirname "$0")/wine-on-qemu/set-up.sh" "$(dirname "$prefix")/wine-on-qemu/mirror" \
        "$guest_library")
    if ! message=$(qemu-i386 -E LD_PRELOAD="$guest_library" "$bindir/wine" --version 2>&1); then
        echo "wine-prefix.sh: Wine's 32-bit loader does not start under qemu-i386 either: $message" >&2
        exit 1
    fi
    [ "$bits" = 64 ] || export WINEARCH=win32
    echo "$bindir" >"$emulated"
    echo "32-bit programs run under qemu-i386 here: the kernel runs no 32-bit programs"
}

case "$action" in
start)
    "$server" -k 2>/dev/null || true
    rm -f "$cannot_start" "$emulated"
    if [ "$bits" = 32 ]; then
        problem=$(loader32_problem)
        if [ -n "$problem" ] && [ -e "$loader32" ] && command -v qemu-i386 >/dev/null; then
            emulate32
            # The emulated loader serves a 32-bit prefix; one made for the native loader goes.
            if [ -d "$prefix/drive_c/windows/syswow64" ]; then
                rm -rf "$prefix"
            fi
        elif [ -n "$problem" ]; then
            if [ -e "$loader32" ]; then
                problem="$problem, and qemu-i386, which would run it, is not installed (package qemu-user)"
            fi
            echo "Skipped, 32-bit Windows programs cannot run: $problem" >"$cannot_start"
            cat "$cannot_start"
            exit 77
        # A prefix made before the 32-bit loader was installed, or for the emulated loader, has no
        # 32-bit system beside the 64-bit one: make it anew.
        elif [ -f "$prefix/system.reg" ] && [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
            rm -rf "$prefix"
        fi
    else
        # Only a build that made the guest library runs 32-bit programs in its 64-bit prefix.
        problem=$(loader32_problem)
        if [ -n "$problem" ] && [ -e "$loader32" ] && command -v qemu-i386 >/dev/null &&
            [ -f "$guest_library" ]; then
            emulate32
            problem=
        fi
        # A 64-bit prefix made while no 32-bit program could start has no 32-bit system.
        if [ -z "$problem" ] && [ -f "$prefix/system.reg" ] &&
            [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
            rm -rf "$prefix"
        fi
    fi
    if [ ! -f "$prefix/system.reg" ]; then
        mkdir -p "$prefix"
        if ! wine wineboot -i >"$prefix.boot.log" 2>&1; then
            echo "wine-prefix.sh: making the prefix failed; $prefix.boot.log says:" >&2
            cat "$prefix.boot.log" >&2
            exit 1
        fi
    fi
    "$server" -w
    "$server" -p >/dev/null 2>&1 </dev/null
    # The first program of a server session starts the background processes, and they
    # inherit its standard streams: give them /dev/null rather than a pipe of the test runner.
    wine cmd /c exit >/dev/null 2>&1 </dev/null
    ;;
stop)
    "$server" -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start|stop PREFIX [32|64]" >&2
    exit 2
    ;;
esac
