#!/bin/sh
# Unpacks the 32-bit release archive and builds the tests' installers from what it ships, as an
# installer author would:  build-installers.sh ARCHIVE TEST_SOURCES OUT_DIR
# Every installer is built with every warning taken as an error: the example importer for the
# 64-bit and for the 32-bit registry view, as an ANSI installer, and for HKEY_CURRENT_USER only; the readers of the include's
# two kinds, Unicode and ANSI; the one that uses the include for svcremove only; and the two
# readers once more from a package whose kzqtools.dll cannot load.
set -eu
archive=$1
sources=$2
out=$3
rm -rf "$out"
mkdir -p "$out/unpacked" "$out/no-library"
unzip -q "$archive" -d "$out/unpacked"
package=$(find "$out/unpacked" -mindepth 1 -maxdepth 1 -type d)
cp "$package/kzqtools.nsh" "$out/no-library/"
echo "not a library" >"$out/no-library/kzqtools.dll"

nsis() {
    name=$1
    shift
    makensis -V2 -WX "-DOUTFILE=$out/$name.exe" "$@" >"$out/$name.log" 2>&1 ||
        { cat "$out/$name.log" >&2; exit 1; }
}
nsis import-reg "$package/import-reg.nsi"
nsis import-reg-view32 -DIMPORT_VIEW=32 "$package/import-reg.nsi"
nsis import-reg-ansi -DUNICODE_INSTALLER=false "$package/import-reg.nsi"
nsis import-reg-user -DIMPORT_CURRENT_USER_ONLY "$package/import-reg.nsi"
nsis read-entries "-DKZQ_PACKAGE_DIR=$package" "$sources/read_entries.nsi"
nsis read-entries-ansi "-DKZQ_PACKAGE_DIR=$package" -DUNICODE_INSTALLER=false \
    "$sources/read_entries.nsi"
nsis read-file-entries "-DKZQ_PACKAGE_DIR=$package" "$sources/read_file_entries.nsi"
nsis read-file-entries-ansi "-DKZQ_PACKAGE_DIR=$package" -DUNICODE_INSTALLER=false \
    "$sources/read_file_entries.nsi"
nsis remove-service "-DKZQ_PACKAGE_DIR=$package" "$sources/remove_service.nsi"
nsis read-entries-no-library "-DKZQ_PACKAGE_DIR=$out/no-library" "$sources/read_entries.nsi"
nsis read-file-entries-no-library "-DKZQ_PACKAGE_DIR=$out/no-library" \
    "$sources/read_file_entries.nsi"
nsis copy-bounds "-DKZQ_PACKAGE_DIR=$package" "$sources/copy_bounds.nsi"
nsis copy-bounds-ansi "-DKZQ_PACKAGE_DIR=$package" -DUNICODE_INSTALLER=false \
    "$sources/copy_bounds.nsi"
