#!/bin/sh
# Unpacks the 32-bit release archive and builds the tests' installers from what it ships, as an
# installer author would:  build-installers.sh ARCHIVE TEST_SOURCES OUT_DIR
# The example installer imports into HKCU\Software\KzqInstallerImport; each installer is built
# as a Unicode and as an ANSI installer, and with every warning taken as an error, except the
# one that uses the include for svcremove only (the reader's variables go unused there).
set -eu
archive=$1
sources=$2
out=$3
rm -rf "$out"
mkdir -p "$out/unpacked"
unzip -q "$archive" -d "$out/unpacked"
package=$(find "$out/unpacked" -mindepth 1 -maxdepth 1 -type d)

nsis() {
    name=$1
    shift
    makensis -V2 "-DOUTFILE=$out/$name.exe" "$@" >"$out/$name.log" 2>&1 ||
        { cat "$out/$name.log" >&2; exit 1; }
}
key='-DIMPORT_KEY=Software\KzqInstallerImport'
nsis import-reg -WX "$key" "$package/import-reg.nsi"
nsis import-reg-ansi -WX "$key" -DUNICODE_INSTALLER=false "$package/import-reg.nsi"
nsis read-entries -WX "-DKZQ_PACKAGE_DIR=$package" "$sources/read_entries.nsi"
nsis read-entries-ansi -WX "-DKZQ_PACKAGE_DIR=$package" -DUNICODE_INSTALLER=false \
    "$sources/read_entries.nsi"
nsis remove-service "-DKZQ_PACKAGE_DIR=$package" "$sources/remove_service.nsi"
