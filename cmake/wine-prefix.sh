#!/bin/sh
# Starts or stops the Wine prefix that a test run shares: wine-prefix.sh start|stop PREFIX [32|64]
#
# start makes the prefix if needed and keeps one wineserver alive for the whole run. Without
# it Wine stops the service manager about a second after the last program ends, so services
# would vanish between two test commands.
#
# For a 32-bit build (32) it first checks that Wine's 32-bit loader starts at all. Where it does
# not (wine32 is missing, or the kernel runs no 32-bit programs), the run cannot test that build:
# start then writes why into PREFIX.cannot-start, prints it and ends with status 77, which
# the tests take for "skipped"; wine-run.sh answers every program of the build the same way.
# The file stays after the run, so that the test command can say why (CTest shows no output of
# a skipped test); the next start checks again.
set -eu
action=$1
prefix=$(realpath -m "$2")
bits=${3:-64}
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
loader32=/usr/lib/wine/wine
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=$(command -v wineserver)
cannot_start="$prefix.cannot-start"

# Prints why this machine cannot start 32-bit Windows programs, or nothing when it can.
loader32_problem() {
    if [ ! -e "$loader32" ]; then
        echo "Wine's 32-bit loader $loader32 is not installed (package wine32:i386)"
    elif ! message=$("$loader32" --version 2>&1 >/dev/null); then
        echo "Wine's 32-bit loader does not start here (${message##*: }); the kernel may run no 32-bit programs"
    fi
}

case "$action" in
start)
    "$server" -k 2>/dev/null || true
    rm -f "$cannot_start"
    if [ "$bits" = 32 ]; then
        problem=$(loader32_problem)
        if [ -n "$problem" ]; then
            echo "Skipped, 32-bit Windows programs cannot run: $problem" >"$cannot_start"
            cat "$cannot_start"
            exit 77
        fi
        # A prefix made before the 32-bit loader was installed has no 32-bit system: make it anew.
        if [ -f "$prefix/system.reg" ] && [ ! -f "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
            rm -rf "$prefix"
        fi
    fi
    if [ ! -f "$prefix/system.reg" ]; then
        mkdir -p "$prefix"
        "$wine" wineboot -i >"$prefix.boot.log" 2>&1
    fi
    "$server" -w
    "$server" -p >/dev/null 2>&1 </dev/null
    # The first program of a server session starts the background processes, and they
    # inherit its standard streams: give them /dev/null rather than a pipe of the test runner.
    "$wine" cmd /c exit >/dev/null 2>&1 </dev/null
    ;;
stop)
    "$server" -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 start|stop PREFIX [32|64]" >&2
    exit 2
    ;;
esac
