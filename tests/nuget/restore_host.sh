#!/bin/sh
# Restores the NuGet package from the folder that holds it into a clean folder (restore.sh),
# builds the C# hosts against the restored assemblies with Mono's mcs, and runs them as a build
# lays them out, with the native library of this machine in each place the declarations look,
# in the wrong one, and in none:
#   restore_host.sh SOURCE_DIR FEED_DIR VERSION LIBKZQTOOLS_SO KZQDUMP
# - the host of the four functions against lib/net40, its assembly copied beside the program;
# - the host of the entry API against lib/netstandard2.0, its assembly in a folder of its own
#   (named to Mono by MONO_PATH), as a test runner's or a web host's shadow copy puts it: every
#   export must read as KZQDUMP --entries reads it, one of them from a folder named with
#   characters outside every ANSI code page; and the library is looked for beside the assembly,
#   in the program's folder, and in runtimes/linux-x64/native below each, in that order.
set -eu
source=$1
version=$3
library=$(realpath "$4")
kzqdump=$(realpath "$5")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C.UTF-8
sh "$(dirname "$0")/restore.sh" "$2" "$version" "$scratch/packages"
restored="$scratch/packages/Kzqtools.$version"

app="$scratch/app"
mkdir -p "$app"
mcs -nologo -warnaserror -warn:4 -r:"$restored/lib/net40/Kzqtools.Net.dll" \
    -out:"$app/csharp_host.exe" "$source/tests/hosts/csharp_host.cs"
cp "$restored/lib/net40/Kzqtools.Net.dll" "$app/"

echo "== lib/net40: the library beside the program"
cp "$library" "$app/libkzqtools.so"
sh "$source/tests/hosts/dump_fixtures.sh" "$source/tests/data" mono "$app/csharp_host.exe"

# The same library made to say it is a 32-bit one (ELF class 1, machine i386), which a 64-bit
# process must pass over; and one that says it is a 64-bit one but does not load (its ELF
# header alone), which shows which place was taken.
mv "$app/libkzqtools.so" "$scratch/libkzqtools64.so"
cp "$scratch/libkzqtools64.so" "$scratch/libkzqtools32.so"
printf '\001' | dd of="$scratch/libkzqtools32.so" bs=1 seek=4 conv=notrunc 2>/dev/null
printf '\003\000' | dd of="$scratch/libkzqtools32.so" bs=1 seek=18 conv=notrunc 2>/dev/null
head -c 64 "$scratch/libkzqtools64.so" >"$scratch/broken64.so"

failed=0
# run CASE EXPECTED HOST FILE REFERENCE: runs HOST (by mono) on FILE; EXPECTED is the start of
# the DllNotFoundException's message that it must end with, or empty for a read that must print
# REFERENCE.
run() {
    echo "== $1"
    status=0
    mono "$3" "$4" >"$scratch/out" 2>"$scratch/err" || status=$?
    if [ -z "$2" ]; then
        if [ "$status" -ne 0 ] || ! cmp -s "$scratch/out" "$5"; then
            echo "FAILED: exit status $status, or not the expected dump"
            cat "$scratch/err"
            failed=1
        fi
    elif [ "$status" -eq 0 ] || ! grep -qF "System.DllNotFoundException: $2" "$scratch/err"; then
        echo "FAILED: exit status $status; expected the message: $2"
        cat "$scratch/err"
        failed=1
    else
        echo "$2"
    fi
}
needs="kzqtools: this 64-bit process needs the 64-bit libkzqtools.so, and found it in none of these places:"

native="$app/runtimes/linux-x64/native"
net40() {
    run "lib/net40: $1" "$2" "$app/csharp_host.exe" "$source/tests/data/example.reg" \
        "$source/tests/data/example.expected"
}
mkdir -p "$native"
cp "$scratch/libkzqtools64.so" "$native/libkzqtools.so"
cp "$scratch/libkzqtools32.so" "$app/libkzqtools.so"
net40 "the library in runtimes/linux-x64/native, a 32-bit one beside the program" ""
rm "$native/libkzqtools.so"
net40 "only a 32-bit library, beside the program" \
    "$needs $app/libkzqtools.so (the 32-bit library), $native/libkzqtools.so (not present)"
rm "$app/libkzqtools.so"
net40 "no library" "$needs $app/libkzqtools.so (not present), $native/libkzqtools.so (not present)"

# The entry API's host, built as a program that refers to a .NET Standard library; the assembly
# in its own folder, the program in another.
assembly="$scratch/assembly"
program="$scratch/program"
mkdir -p "$assembly" "$program"
cp "$restored/lib/netstandard2.0/Kzqtools.Net.dll" "$assembly/"
mcs -nologo -warnaserror -warn:4 -r:"$assembly/Kzqtools.Net.dll" \
    -r:/usr/lib/mono/4.5/Facades/netstandard.dll -out:"$program/csharp_entry_host.exe" \
    "$source/tests/hosts/csharp_entry_host.cs"
export MONO_PATH="$assembly"

echo "== lib/netstandard2.0: the library in the program's folder, every export"
cp "$library" "$program/libkzqtools.so"
if ! sh "$source/tests/hosts/entries_match_kzqdump.sh" "$kzqdump" "$source/tests/data" \
    mono "$program/csharp_entry_host.exe"; then
    failed=1
fi
rm "$program/libkzqtools.so"

# The fixture of hidden characters from a folder of characters outside every ANSI code page,
# and kzqdump's view of it.
folder="$scratch/Ключ 日本語 😀"
mkdir "$folder"
fixture="$folder/Данные 😀.reg"
cp "$source/tests/data/entries/dump_utf16le_characters.reg" "$fixture"
"$kzqdump" --entries "$fixture" >"$scratch/reference"

# The four places in their order, and a table of cases: the files put in them (the library,
# a 32-bit one, or one that does not load, by place) and what must follow.
beside="$assembly/libkzqtools.so"
base="$program/libkzqtools.so"
below_beside="$assembly/runtimes/linux-x64/native/libkzqtools.so"
below_base="$program/runtimes/linux-x64/native/libkzqtools.so"
mkdir -p "$(dirname "$below_beside")" "$(dirname "$below_base")"
# place CASE EXPECTED FILE=PLACE...: puts each file in its place, the others emptied, and runs.
place() {
    what=$1
    expected=$2
    shift 2
    rm -f "$beside" "$base" "$below_beside" "$below_base"
    for put in "$@"; do
        cp "$scratch/${put%%=*}" "${put#*=}"
    done
    run "lib/netstandard2.0: $what" "$expected" "$program/csharp_entry_host.exe" "$fixture" \
        "$scratch/reference"
}
place "the library beside the assembly" "" "libkzqtools64.so=$beside"
place "the library in the program's folder" "" "libkzqtools64.so=$base"
place "the library below the assembly's folder" "" "libkzqtools64.so=$below_beside"
place "the library below the program's folder" "" "libkzqtools64.so=$below_base"
place "beside the assembly first" "" "libkzqtools64.so=$beside" "broken64.so=$base" \
    "broken64.so=$below_beside" "broken64.so=$below_base"
place "beside the assembly before the program's folder" "kzqtools: $beside did not load" \
    "broken64.so=$beside" "libkzqtools64.so=$base"
place "the program's folder before runtimes/ below the assembly" "kzqtools: $base did not load" \
    "broken64.so=$base" "libkzqtools64.so=$below_beside"
place "runtimes/ below the assembly before runtimes/ below the program" \
    "kzqtools: $below_beside did not load" "broken64.so=$below_beside" "libkzqtools64.so=$below_base"
place "32-bit libraries passed over" "" "libkzqtools32.so=$beside" "libkzqtools32.so=$base" \
    "libkzqtools32.so=$below_beside" "libkzqtools64.so=$below_base"
place "no library" "$needs $beside (not present), $base (not present), $below_beside (not present), $below_base (not present)"
exit $failed
