#!/bin/sh
# Reads the NuGet package as a feed or a restore receives it and checks its native libraries:
#   check_package.sh NUPKG WIN32_ARCHIVE WIN64_ARCHIVE
# runtimes/win-x86/native/kzqtools.dll must be an i386 image and runtimes/win-x64/native/
# kzqtools.dll an AMD64 one, each byte for byte the kzqtools.dll of that build's release archive;
# the README that the manifest names must be in the package. Its assemblies: lib/net40's built
# for .NET Framework 4.0, referring to mscorlib and System; lib/netstandard2.0's built for .NET
# Standard 2.0, referring to netstandard 2.0 alone and naming no other framework assembly
# anywhere (a custom attribute's argument names an enum's type by its assembly), each with its
# documentation. The build rules must be in build/ and, the same file, in buildTransitive/.
# Names each fault it finds.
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

# assembly FOLDER EXPECTED: the framework and the references of lib/FOLDER's assembly, as
# assembly_identity.cs reads them.
cecil=$(find /usr/lib/mono/gac/Mono.Cecil -name Mono.Cecil.dll -path '*/0.11.*' | head -n 1)
mcs -nologo -warnaserror -r:"$cecil" -out:"$scratch/assembly_identity.exe" \
    "$(dirname "$0")/assembly_identity.cs"
assembly() {
    inside="lib/$1/Kzqtools.Net.dll"
    if ! unzip -p "$package" "$inside" >"$scratch/assembly.dll" 2>/dev/null ||
        ! unzip -l "$package" "lib/$1/Kzqtools.Net.xml" >/dev/null 2>&1; then
        echo "$inside or its documentation: not in the package"
        failed=1
        return
    fi
    found=$(MONO_PATH=$(dirname "$cecil") mono "$scratch/assembly_identity.exe" "$scratch/assembly.dll")
    if [ "$found" != "$2" ]; then
        echo "$inside:" $found
        echo "  expected:" $2
        failed=1
    else
        echo "$inside:" $found
    fi
}
assembly net40 "framework .NETFramework,Version=v4.0
reference mscorlib 4.0.0.0
reference System 4.0.0.0"
assembly netstandard2.0 "framework .NETStandard,Version=v2.0
reference netstandard 2.0.0.0"
unzip -p "$package" lib/netstandard2.0/Kzqtools.Net.dll >"$scratch/assembly.dll" 2>/dev/null || true
if grep -q -a -e 'mscorlib' -e 'System, Version' "$scratch/assembly.dll"; then
    echo "lib/netstandard2.0/Kzqtools.Net.dll names mscorlib or System"
    failed=1
fi

if ! unzip -p "$package" build/Kzqtools.targets >"$scratch/build.targets" 2>/dev/null ||
    ! unzip -p "$package" buildTransitive/Kzqtools.targets >"$scratch/transitive.targets" 2>/dev/null ||
    ! cmp -s "$scratch/build.targets" "$scratch/transitive.targets"; then
    echo "build/Kzqtools.targets and buildTransitive/Kzqtools.targets: missing or different"
    failed=1
fi

readme=$(unzip -p "$package" '*.nuspec' | sed -n 's|.*<readme>\(.*\)</readme>.*|\1|p')
if [ -z "$readme" ] || ! unzip -l "$package" "$readme" >/dev/null 2>&1; then
    echo "the manifest's README '$readme' is not in the package"
    failed=1
fi
exit $failed
