#!/bin/sh
# Builds the 32-bit Windows release package into dist/, beside the release and debug archives
# of both Windows builds, the NuGet package of the two and their checksums, and shows it working
# under Wine: the packaged kzqdump.exe names its version and the packaged library's, and reads a
# sample export through that library, and svcremove.exe answers a call without its argument.
# Where the kernel runs no 32-bit programs, they run under qemu-i386 (cmake/wine-prefix.sh); only
# a machine that can start 32-bit programs neither way says so and shows the 64-bit package
# instead.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh

cmake --preset win32
cmake --build --preset win32
rm -rf dist
cmake --install build/win32 --prefix dist --component kzq_runtime

cmake --preset win64
cmake --build --preset win64
# Each build zips its release and debug archives; dist/SHA256SUMS lists all four.
for preset in win32 win64; do
    cp "build/$preset/package/"*.zip dist/
    cat "build/$preset/package/SHA256SUMS"
done >dist/SHA256SUMS
# The NuGet package holds the library of both archives.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win64/CMakeCache.txt)
sh package/make-nupkg.sh "$PWD" "$version" "dist/kzqtools-$version-win32.zip" \
    "dist/kzqtools-$version-win64.zip" dist
(cd dist && sha256sum "Kzqtools.$version.nupkg") >>dist/SHA256SUMS
echo "== dist/"
ls -l dist
echo "== dist/SHA256SUMS"
cat dist/SHA256SUMS
echo "== the 32-bit archive"
unzip -l dist/kzqtools-*-win32.zip
echo "== the NuGet package"
unzip -l "dist/Kzqtools.$version.nupkg"

# Runs the package in folder $1 under Wine, in the started prefix $2.
demonstrate() {
    export WINEPREFIX="$2"
    trap 'sh cmake/wine-prefix.sh stop "$WINEPREFIX"' EXIT
    echo "== $1/kzqdump.exe --version (under Wine)"
    sh cmake/wine-run.sh "$1/kzqdump.exe" --version
    echo "== $1/kzqdump.exe tests/data/example.reg (under Wine)"
    sh cmake/wine-run.sh "$1/kzqdump.exe" "Z:$(pwd | tr / '\\')\\tests\\data\\example.reg"
    echo "== $1/svcremove.exe without its argument (under Wine)"
    status=0
    sh cmake/wine-run.sh "$1/svcremove.exe" || status=$?
    echo "exit status $status"
}

prefix="$PWD/build/win32/wineprefix"
status=0
sh cmake/wine-prefix.sh start "$prefix" 32 || status=$?
if [ "$status" -eq 0 ]; then
    demonstrate dist "$prefix"
elif [ "$status" -eq 77 ]; then
    # Where 32-bit programs cannot run, the 64-bit package of the same sources shows the same.
    echo "== instead, the 64-bit package"
    rm -rf build/win64/demo
    unzip -q -d build/win64/demo dist/kzqtools-*-win64.zip
    prefix="$PWD/build/win64/wineprefix"
    sh cmake/wine-prefix.sh start "$prefix" 64
    demonstrate build/win64/demo/kzqtools-*-win64 "$prefix"
else
    exit "$status"
fi
