#!/bin/sh
# Makes one Windows build's release archives from its install rules:
#   make-archives.sh CMAKE BUILD_DIR OUT_DIR NAME
# OUT_DIR/NAME.zip holds the component kzq_runtime and a SHA256SUMS of all its files;
# OUT_DIR/NAME-debug.zip holds the component kzq_debug. Both unpack into the folder NAME, so the
# debug files land beside the binaries whose debug links name them. OUT_DIR/SHA256SUMS lists the
# two archives.
#
# Two builds of the same sources give the same archives: every file gets the same time and
# mode, the names go in in sorted order, and zip stores no owner and no extra time fields (-X).
set -eu
cmake=$1
build=$2
out=$3
name=$4
stage="$out/stage"
export TZ=UTC LC_ALL=C

rm -rf "$stage" "$out/$name.zip" "$out/$name-debug.zip" "$out/SHA256SUMS"
"$cmake" --install "$build" --prefix "$stage/runtime/$name" --component kzq_runtime >/dev/null
"$cmake" --install "$build" --prefix "$stage/debug/$name" --component kzq_debug >/dev/null
# Every file, those of the CMake package's folder too, by its path inside the archive.
(cd "$stage/runtime/$name" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum -- >SHA256SUMS)

# zip_tree ROOT ARCHIVE: zips the folder NAME under ROOT.
zip_tree() {
    (
        cd "$1"
        find "$name" -type f -exec chmod 644 {} + -exec touch -d '2000-01-01 00:00:00' {} +
        find "$name" -type f | sort | zip -X -D -q "$2" -@
    )
}
zip_tree "$stage/runtime" "$out/$name.zip"
zip_tree "$stage/debug" "$out/$name-debug.zip"
(cd "$out" && sha256sum "$name.zip" "$name-debug.zip" >SHA256SUMS)
