#!/bin/sh
# Builds a .NET Framework project of the packages.config kind against the restored NuGet package
# (restore.sh) with Mono's MSBuild (xbuild), for each platform, and checks where the package's
# build rules put kzqtools.dll in the output: the 32-bit DLL beside the program for x86, the
# 64-bit one for x64, both below runtimes/ for Any CPU; and that no two files of the output have
# names that differ in case only, which Windows would take for one file.
#   framework_build.sh FEED_DIR VERSION
set -eu
here=$(cd "$(dirname "$0")" && pwd)
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sh "$here/restore.sh" "$1" "$version" "$scratch/packages"

# The project as Visual Studio writes it, with the reference and the import of the build rules
# that installing the package adds. Mono has no reference assemblies of .NET Framework 4.0, so
# the project compiles against the run-time's own mscorlib instead.
mkdir -p "$scratch/App"
mscorlib=$(find /usr/lib/mono/4.5 -maxdepth 1 -name mscorlib.dll)
cat >"$scratch/App/App.csproj" <<PROJECT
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
  <Import Project="..\\packages\\Kzqtools.$version\\build\\Kzqtools.targets" Condition="Exists('..\\packages\\Kzqtools.$version\\build\\Kzqtools.targets')" />
</Project>
PROJECT
cat >"$scratch/App/App.cs" <<'PROGRAM'
static class App
{
    static int Main()
    {
        return Kzq.KZQCloseRegFile() == Kzq.KZQ_ERR_FILE_CLOSE ? 0 : 1;
    }
}
PROGRAM

failed=0
# Each platform, and every kzqtools.dll its output must hold with its machine, sorted by path.
for expected in "x86 kzqtools.dll=i386" "x64 kzqtools.dll=AMD64" \
    "AnyCPU runtimes/win-x64/native/kzqtools.dll=AMD64 runtimes/win-x86/native/kzqtools.dll=i386"; do
    set -- $expected
    platform=$1
    shift
    echo "== $platform"
    if ! timeout 300 xbuild /nologo /verbosity:minimal /p:Platform="$platform" \
        "$scratch/App/App.csproj" >"$scratch/log" 2>&1; then
        cat "$scratch/log"
        echo "FAILED: the project does not build for $platform"
        failed=1
        continue
    fi
    out="$scratch/App/bin/$platform"
    found=$(cd "$out" && find . -name kzqtools.dll | sed 's|^\./||' | sort | while read -r dll; do
        echo "$dll=$(sh "$here/pe_machine.sh" "$dll")"
    done)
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
exit $failed
