#!/bin/sh
# Builds projects of the packages.config kind against the restored NuGet package (restore.sh)
# with Mono's MSBuild (xbuild) and checks where the package's build rules put kzqtools.dll:
#   framework_build.sh FEED_DIR VERSION
# A .NET Framework program, for each platform: the 32-bit DLL beside the program for x86, the
# 64-bit one for x64, both below runtimes/ for Any CPU; once with the rules of build/, which a
# project that refers to the package imports, and once with those of buildTransitive/, which a
# program imports that gets the package through another project. No two files of its output
# may have names that differ in case only, which Windows would take for one file. And a .NET
# Standard 2.0 library compiled against lib/netstandard2.0 with the rules imported: it builds,
# and no kzqtools.dll goes into its output, as the program that uses it gets the DLL.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sh "$here/restore.sh" "$1" "$version" "$scratch/packages"
restored="$scratch/packages/Kzqtools.$version"

# Mono has no reference assemblies of .NET Framework 4.0 nor of .NET Standard, so the projects
# compile against the run-time's own mscorlib instead (and its netstandard facade for the
# library, whose package assembly refers to netstandard).
mono_lib=/usr/lib/mono/4.5
mscorlib=$(find "$mono_lib" -maxdepth 1 -name mscorlib.dll)

# program FOLDER RULES: the program as Visual Studio writes it, with the reference and the import
# of RULES/Kzqtools.targets that installing the package adds.
program() {
    mkdir -p "$scratch/$1"
    cat >"$scratch/$1/App.csproj" <<PROJECT
<?xml version="1.0" encoding="utf-8"?>
<Project ToolsVersion="4.0" DefaultTargets="Build" xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup>
    <Configuration Condition=" '\$(Configuration)' == '' ">Release</Configuration>
    <Platform Condition=" '\$(Platform)' == '' ">AnyCPU</Platform>
    <OutputType>Exe</OutputType>
    <AssemblyName>App</AssemblyName>
    <TargetFrameworkVersion>v4.0</TargetFrameworkVersion>
    <PlatformTarget>\$(Platform)</PlatformTarget>
    <OutputPath>bin\\\$(Platform)\\</OutputPath>
    <NoStdLib>true</NoStdLib>
  </PropertyGroup>
  <ItemGroup>
    <Reference Include="mscorlib"><HintPath>$mscorlib</HintPath></Reference>
    <Reference Include="Kzqtools.Net">
      <HintPath>..\\packages\\Kzqtools.$version\\lib\\net40\\Kzqtools.Net.dll</HintPath>
    </Reference>
  </ItemGroup>
  <ItemGroup>
    <Compile Include="App.cs" />
  </ItemGroup>
  <Import Project="\$(MSBuildToolsPath)\\Microsoft.CSharp.targets" />
  <Import Project="..\\packages\\Kzqtools.$version\\$2\\Kzqtools.targets" Condition="Exists('..\\packages\\Kzqtools.$version\\$2\\Kzqtools.targets')" />
</Project>
PROJECT
    cat >"$scratch/$1/App.cs" <<'PROGRAM'
static class App
{
    static int Main()
    {
        return Kzq.KZQCloseRegFile() == Kzq.KZQ_ERR_FILE_CLOSE ? 0 : 1;
    }
}
PROGRAM
}

# dlls OUTPUT: every kzqtools.dll below OUTPUT with its machine, sorted by path.
dlls() {
    (cd "$1" && find . -name kzqtools.dll | sed 's|^\./||' | sort | while read -r dll; do
        echo "$dll=$(sh "$here/pe_machine.sh" "$dll")"
    done)
}

failed=0
for rules in build buildTransitive; do
    program "App-$rules" "$rules"
    # Each platform, and every kzqtools.dll its output must hold with its machine.
    for expected in "x86 kzqtools.dll=i386" "x64 kzqtools.dll=AMD64" \
        "AnyCPU runtimes/win-x64/native/kzqtools.dll=AMD64 runtimes/win-x86/native/kzqtools.dll=i386"; do
        set -- $expected
        platform=$1
        shift
        echo "== $rules/Kzqtools.targets, $platform"
        if ! timeout 300 xbuild /nologo /verbosity:minimal /p:Platform="$platform" \
            "$scratch/App-$rules/App.csproj" >"$scratch/log" 2>&1; then
            cat "$scratch/log"
            echo "FAILED: the project does not build for $platform"
            failed=1
            continue
        fi
        out="$scratch/App-$rules/bin/$platform"
        found=$(dlls "$out")
        echo "$found"
        if [ "$found" != "$(printf '%s\n' "$@")" ]; then
            echo "FAILED: expected $*"
            failed=1
        fi
        same=$(cd "$out" && find . -type f | tr '[:upper:]' '[:lower:]' | sort | uniq -d)
        if [ -n "$same" ]; then
            echo "FAILED: names that Windows takes for one file: $same"
            failed=1
        fi
    done
done

echo "== a .NET Standard 2.0 library, buildTransitive/Kzqtools.targets"
mkdir -p "$scratch/Library"
cat >"$scratch/Library/Library.csproj" <<PROJECT
<?xml version="1.0" encoding="utf-8"?>
<Project ToolsVersion="4.0" DefaultTargets="Build" xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <PropertyGroup>
    <Configuration>Release</Configuration>
    <Platform>AnyCPU</Platform>
    <OutputType>Library</OutputType>
    <AssemblyName>Library</AssemblyName>
    <TargetFrameworkIdentifier>.NETStandard</TargetFrameworkIdentifier>
    <TargetFrameworkVersion>v2.0</TargetFrameworkVersion>
    <OutputPath>bin\\</OutputPath>
    <NoStdLib>true</NoStdLib>
  </PropertyGroup>
  <ItemGroup>
    <Reference Include="mscorlib"><HintPath>$mscorlib</HintPath><Private>false</Private></Reference>
    <Reference Include="netstandard"><HintPath>$mono_lib/Facades/netstandard.dll</HintPath><Private>false</Private></Reference>
    <Reference Include="Kzqtools.Net">
      <HintPath>..\\packages\\Kzqtools.$version\\lib\\netstandard2.0\\Kzqtools.Net.dll</HintPath>
    </Reference>
  </ItemGroup>
  <ItemGroup>
    <Compile Include="Library.cs" />
  </ItemGroup>
  <Import Project="\$(MSBuildToolsPath)\\Microsoft.CSharp.targets" />
  <Import Project="..\\packages\\Kzqtools.$version\\buildTransitive\\Kzqtools.targets" />
</Project>
PROJECT
cat >"$scratch/Library/Library.cs" <<'LIBRARY'
public static class Library
{
    public static int Keys(string path)
    {
        int keys = 0;
        using (KzqRegFile file = new KzqRegFile(path))
            foreach (KzqRegEntry entry in file.Entries())
                if (entry.Kind == KzqEntryKind.Key)
                    ++keys;
        return keys;
    }
}
LIBRARY
if ! timeout 300 xbuild /nologo /verbosity:minimal "$scratch/Library/Library.csproj" \
    >"$scratch/log" 2>&1; then
    cat "$scratch/log"
    echo "FAILED: the library does not build"
    failed=1
else
    out="$scratch/Library/bin"
    found=$(dlls "$out")
    if [ -n "$found" ]; then
        echo "FAILED: its output holds $found"
        failed=1
    elif ! cmp -s "$out/Kzqtools.Net.dll" "$restored/lib/netstandard2.0/Kzqtools.Net.dll"; then
        echo "FAILED: its output's Kzqtools.Net.dll is not lib/netstandard2.0's"
        failed=1
    else
        echo "no kzqtools.dll; Kzqtools.Net.dll of lib/netstandard2.0"
    fi
fi
exit $failed
