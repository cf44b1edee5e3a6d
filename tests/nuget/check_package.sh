#!/bin/sh
# Reads the NuGet package as a feed or a restore receives it and checks its native libraries:
#   check_package.sh NUPKG WIN32_ARCHIVE WIN64_ARCHIVE
# runtimes/win-x86/native/kzqtools.dll must be an i386 image and runtimes/win-x64/native/
# kzqtools.dll an AMD64 one, each byte for byte the kzqtools.dll of that build's release archive;
# and the README that the manifest names must be in the package. Names each fault it finds.
set -eu
package=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
# check ARCHITECTURE MACHINE ARCHIVE: the package's library for win-ARCHITECTURE.
check() {
    inside="runtimes/win-$1/native/kzqtools.dll"
    if ! unzip -p "$package" "$inside" >"$scratch/packaged" 2>/dev/null ||
        [ ! -s "$scratch/packaged" ]; then
        echo "$inside: not in the package"
        failed=1
        return
    fi
    found=$(sh "$(dirname "$0")/pe_machine.sh" "$scratch/packaged")
    unzip -p "$3" "$(basename "$3" .zip)/kzqtools.dll" >"$scratch/archived"
    if [ "$found" != "$2" ]; then
        echo "$inside: $found, not $2"
        failed=1
    elif ! cmp -s "$scratch/packaged" "$scratch/archived"; then
        echo "$inside: differs from the kzqtools.dll of $(basename "$3")"
        failed=1
    else
        echo "$inside: $found, the same bytes as in $(basename "$3")"
    fi
}
check x86 i386 "$2"
check x64 AMD64 "$3"

readme=$(unzip -p "$package" '*.nuspec' | sed -n 's|.*<readme>\(.*\)</readme>.*|\1|p')
if [ -z "$readme" ] || ! unzip -l "$package" "$readme" >/dev/null 2>&1; then
    echo "the manifest's README '$readme' is not in the package"
    failed=1
fi
exit $failed
