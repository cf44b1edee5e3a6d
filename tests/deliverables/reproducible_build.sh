#!/bin/sh
# Builds the Windows deliverables twice, from copies of the source tree in two folders of
# different names and depths, at different times, with a different time zone and umask, and
# compares every shipped file and both archives byte for byte:
#   reproducible_build.sh SOURCE_DIR PRESET...
# Each copy is built with the preset's settings but without its tests.
set -eu
source=$(realpath "$1")
shift
scratch=$(mktemp -d /tmp/kzq-reproducible-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
first="$scratch/a"
second="$scratch/another/build-folder"
for copy in "$first" "$second"; do
    mkdir -p "$copy"
    (cd "$source" && tar --exclude=./build --exclude=./dist --exclude=./.git -cf - .) |
        tar -xf - -C "$copy"
done

# build COPY PRESET: configures and builds one copy, showing the output only when it fails.
build() {
    if ! (cd "$1" && cmake --preset "$2" -DKZQ_TESTS=OFF && cmake --build --preset "$2") \
        >"$scratch/log" 2>&1; then
        cat "$scratch/log"
        echo "building $2 in $1 failed"
        exit 1
    fi
}

failed=0
for preset in "$@"; do
    build "$first" "$preset"
    (umask 027 && TZ=NZST-12 build "$second" "$preset")
    files=$(cd "$first/build/$preset" &&
        ls bin/* lib/kzqtools.lib lib/libkzqtools.dll.a kzqtoolsConfigVersion.cmake \
            package/*.zip package/SHA256SUMS)
    for file in $files; do
        if cmp -s "$first/build/$preset/$file" "$second/build/$preset/$file"; then
            echo "same     $(cd "$first/build/$preset" && sha256sum "$file")"
        else
            echo "DIFFERS  $preset/$file"
            failed=1
        fi
    done
done
exit $failed
