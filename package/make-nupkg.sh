#!/bin/sh
# Makes the NuGet package of both Windows builds from their release archives:
#   make-nupkg.sh SOURCE_DIR VERSION WIN32_ARCHIVE WIN64_ARCHIVE OUT_DIR
# OUT_DIR/Kzqtools.VERSION.nupkg holds the managed declarations (kzqtools.cs) compiled by Mono's
# mcs as one assembly with its XML documentation, Kzqtools.Net.dll (an assembly named
# Kzqtools.dll beside the program would be the native kzqtools.dll to Windows, whose file names
# ignore case), twice: for .NET Framework 4.0 and later (lib/net40), and for .NET Standard 2.0
# (lib/netstandard2.0), which .NET Core and .NET 5 and later take without a compatibility
# warning; each archive's kzqtools.dll by runtime identifier (runtimes/win-x86/native,
# runtimes/win-x64/native); the build rules that put them beside a .NET Framework program, for a
# project that refers to the package (build/Kzqtools.targets) and for one that gets it through
# another project (buildTransitive/Kzqtools.targets); the package's README; and its manifest,
# whose release notes are this version's section of CHANGES.md.
#
# mcs has no .NET Standard to compile against, only Mono's own framework, whose netstandard.dll
# forwards each of the standard's types to mscorlib and System. So the .NET Standard assembly is
# compiled against those, and retarget_netstandard.cs then points its references at netstandard
# 2.0, refusing any type that the standard lacks.
#
# The package is a zip in the current nuspec schema made the way the archives are made, so two
# runs on the same inputs give the same bytes: every file gets the same time and mode, the
# names go in in sorted order, and zip stores no owner and no extra time fields (-X). mcs
# writes no time stamp and derives the assembly's module id from its contents.
set -eu
source=$1
version=$2
win32=$3
win64=$4
out=$5
export TZ=UTC LC_ALL=C
templates="$source/package/nuget"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/package"
mkdir "$stage"
mkdir -p "$out"
package="$out/Kzqtools.$version.nupkg"
rm -f "$package"

# native ARCHITECTURE ARCHIVE: the archive's library, for the runtime identifier win-ARCHITECTURE.
# Each archive unpacks into a folder of its own name, which holds the library.
native() {
    mkdir -p "$stage/runtimes/win-$1/native"
    unzip -p "$2" "$(basename "$2" .zip)/kzqtools.dll" >"$stage/runtimes/win-$1/native/kzqtools.dll"
}
native x86 "$win32"
native x64 "$win64"

# This version's notes: the lines of its section in CHANGES.md, escaped for XML.
notes=$(awk -v heading="## $version" '
    $0 == heading { inside = 1; next }
    /^## / { inside = 0 }
    inside' "$source/CHANGES.md" | sed -e '/./,$!d' -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g')
if [ -z "$notes" ]; then
    echo "make-nupkg.sh: CHANGES.md has no notes for $version" >&2
    exit 1
fi

# The nuspec takes the version and the notes, which reach awk untouched through its environment.
NOTES="$notes" awk -v version="$version" '
    { gsub(/@VERSION@/, version); i = index($0, "@RELEASE_NOTES@") }
    i { $0 = substr($0, 1, i - 1) ENVIRON["NOTES"] substr($0, i + 15) }
    { print }' "$templates/Kzqtools.nuspec.in" >"$stage/Kzqtools.nuspec"

# assembly FOLDER FRAMEWORK DISPLAY_NAME: the declarations compiled into FOLDER (below the
# package's lib/) with the identity of the framework FRAMEWORK.
build="$work/build"
mkdir -p "$build"
assembly() {
    sed -e "s/@VERSION@/$version/g" -e "s/@FRAMEWORK@/$2/g" -e "s/@FRAMEWORK_NAME@/$3/g" \
        "$templates/AssemblyInfo.cs.in" >"$build/AssemblyInfo.cs"
    mkdir -p "$stage/lib/$1"
    mcs -nologo -warnaserror -warn:4 -target:library -out:"$build/Kzqtools.Net.dll" \
        -doc:"$stage/lib/$1/Kzqtools.Net.xml" "$source/kzqtools/include/kzqtools.cs" \
        "$build/AssemblyInfo.cs"
}
assembly net40 ".NETFramework,Version=v4.0" ".NET Framework 4"
mv "$build/Kzqtools.Net.dll" "$stage/lib/net40/Kzqtools.Net.dll"
assembly netstandard2.0 ".NETStandard,Version=v2.0" ""
cecil=$(find /usr/lib/mono/gac/Mono.Cecil -name Mono.Cecil.dll -path '*/0.11.*' | head -n 1)
mcs -nologo -warnaserror -warn:4 -r:"$cecil" -out:"$build/retarget_netstandard.exe" \
    "$templates/retarget_netstandard.cs"
MONO_PATH=$(dirname "$cecil") mono "$build/retarget_netstandard.exe" "$build/Kzqtools.Net.dll" \
    /usr/lib/mono/4.7.1-api/Facades/netstandard.dll "$stage/lib/netstandard2.0/Kzqtools.Net.dll"

mkdir -p "$stage/build" "$stage/buildTransitive" "$stage/_rels"
cp "$templates/Kzqtools.targets" "$stage/build/Kzqtools.targets"
cp "$templates/Kzqtools.targets" "$stage/buildTransitive/Kzqtools.targets"
cp "$templates/README.md" "$stage/README.md"

# The parts of an Open Packaging Conventions zip that NuGet reads: the content type of each
# extension, and the relationship that names the manifest.
cat >"$stage/[Content_Types].xml" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml" />
  <Default Extension="nuspec" ContentType="application/octet" />
  <Default Extension="dll" ContentType="application/octet" />
  <Default Extension="xml" ContentType="application/octet" />
  <Default Extension="targets" ContentType="application/octet" />
  <Default Extension="md" ContentType="application/octet" />
</Types>
EOF
cat >"$stage/_rels/.rels" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="/Kzqtools.nuspec" Id="R0" />
</Relationships>
EOF

package=$(cd "$out" && pwd)/$(basename "$package")
(
    cd "$stage"
    find . -type f -exec chmod 644 {} + -exec touch -d '2000-01-01 00:00:00' {} +
    # -nw: "[Content_Types].xml" is a name, not a pattern.
    find . -type f | sed 's|^\./||' | sort | zip -X -D -nw -q "$package" -@
)
