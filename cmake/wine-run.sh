#!/bin/sh
# Runs one Windows program of the build under Wine: wine-run.sh PREFIX PROGRAM [ARG...]
# Every Windows test program goes through here, so they all share the build tree's prefix.
prefix=$(realpath -m "$1")
shift
# wine-prefix.sh found that this machine cannot start the build's programs: say why and end
# with the status that the tests take for "skipped".
if [ -f "$prefix.cannot-start" ]; then
    cat "$prefix.cannot-start" >&2
    exit 77
fi
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec /usr/lib/wine/wine64 "$@"
