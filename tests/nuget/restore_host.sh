#!/bin/sh
# Restores the NuGet package from the folder that holds it into a clean folder (restore.sh),
# builds the C# host against the restored assembly with Mono's mcs, and runs it as a build lays
# it out (the assembly copied beside the program), with the native library of this machine in
# each place the declarations look, in the wrong one, and in none:
#   restore_host.sh SOURCE_DIR FEED_DIR VERSION LIBKZQTOOLS_SO
set -eu
source=$1
version=$3
library=$(realpath "$4")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/app"
sh "$(dirname "$0")/restore.sh" "$2" "$version" "$scratch/packages"
restored="$scratch/packages/Kzqtools.$version"

app="$scratch/app"
mcs -nologo -warnaserror -warn:4 -r:"$restored/lib/net40/Kzqtools.Net.dll" \
    -out:"$app/csharp_host.exe" "$source/tests/hosts/csharp_host.cs"
cp "$restored/lib/net40/Kzqtools.Net.dll" "$app/"

echo "== the library beside the program"
cp "$library" "$app/libkzqtools.so"
sh "$source/tests/hosts/dump_fixtures.sh" "$source/tests/data" mono "$app/csharp_host.exe"

# The same library made to say it is a 32-bit one (ELF class 1, machine i386), which a 64-bit
# process must pass over.
mv "$app/libkzqtools.so" "$scratch/libkzqtools64.so"
cp "$scratch/libkzqtools64.so" "$scratch/libkzqtools32.so"
printf '\001' | dd of="$scratch/libkzqtools32.so" bs=1 seek=4 conv=notrunc 2>/dev/null
printf '\003\000' | dd of="$scratch/libkzqtools32.so" bs=1 seek=18 conv=notrunc 2>/dev/null

failed=0
native="$app/runtimes/linux-x64/native"
# run CASE EXPECTED: runs the host on one fixture; EXPECTED is the message it must end with, or
# empty for a read that must print the fixture's expected dump.
run() {
    echo "== $1"
    status=0
    mono "$app/csharp_host.exe" "$source/tests/data/example.reg" >"$scratch/out" 2>"$scratch/err" ||
        status=$?
    if [ -z "$2" ]; then
        if [ "$status" -ne 0 ] || ! cmp -s "$scratch/out" "$source/tests/data/example.expected"; then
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
neither="kzqtools: this 64-bit process needs the 64-bit libkzqtools.so, and found it in none of these places:"

mkdir -p "$native"
cp "$scratch/libkzqtools64.so" "$native/libkzqtools.so"
cp "$scratch/libkzqtools32.so" "$app/libkzqtools.so"
run "the library in runtimes/linux-x64/native, a 32-bit one beside the program" ""

rm "$native/libkzqtools.so"
run "only a 32-bit library, beside the program" \
    "$neither $app/libkzqtools.so (the 32-bit library), $native/libkzqtools.so (not present)"

rm "$app/libkzqtools.so"
run "no library" "$neither $app/libkzqtools.so (not present), $native/libkzqtools.so (not present)"
exit $failed
