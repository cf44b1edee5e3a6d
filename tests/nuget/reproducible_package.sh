#!/bin/sh
# Makes the NuGet package twice, from copies of the sources in two folders of different names
# and depths, at different times, with a different time zone and umask, and compares the two:
#   reproducible_package.sh SOURCE_DIR VERSION WIN32_ARCHIVE WIN64_ARCHIVE
set -eu
source=$(realpath "$1")
scratch=$(mktemp -d /tmp/kzq-nupkg-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
first="$scratch/a"
second="$scratch/another/source-folder"
for copy in "$first" "$second"; do
    mkdir -p "$copy/out"
    (cd "$source" && tar -cf - CHANGES.md kzqtools/include package) | tar -xf - -C "$copy"
done
sh "$first/package/make-nupkg.sh" "$first" "$2" "$3" "$4" "$first/out"
sleep 1
(umask 027 && TZ=NZST-12 sh "$second/package/make-nupkg.sh" "$second" "$2" "$3" "$4" "$second/out")
package="Kzqtools.$2.nupkg"
if cmp "$first/out/$package" "$second/out/$package"; then
    echo "same     $(cd "$first/out" && sha256sum "$package")"
else
    echo "DIFFERS  $package"
    exit 1
fi
