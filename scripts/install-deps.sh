#!/bin/sh
# Installs whatever the build and the tests need and this Debian machine lacks. Run as root.
set -eu
# Mono's C# compiler and run-time and Free Pascal build and run the hosts written with the
# shipped .NET and Pascal declarations; mcs also compiles the NuGet package's assembly, which
# nuget restores for the tests, and Mono's MSBuild (xbuild) builds a .NET Framework project with
# the package's build rules. Mono's development files (mono-devel) hold the netstandard facade and
# Cecil, with which the package's .NET Standard assembly is made and checked.
packages="cmake ninja-build g++ clang libclang-rt-dev googletest libgtest-dev
g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 wine64 binutils-mingw-w64-i686
llvm lld zip unzip mono-mcs mono-runtime fp-compiler nuget
mono-xbuild mono-devel"
# makensis builds NSIS installers from the shipped kzqtools.nsh and import-reg.nsi for the tests.
packages="$packages nsis"
# Where the kernel runs no 32-bit programs, Wine's 32-bit loader runs under qemu-i386 with a
# guest library of ours, built with gcc -m32, and so do the native 32-bit build's tests, which
# also run once on an emulated processor without SSE.
packages="$packages qemu-user gcc-multilib g++-multilib"
# Wine's 32-bit loader, for the tests of the 32-bit build. What it recommends is the 32-bit half
# of a desktop, which the tests do not need.
packages32="wine32:i386"

not_installed() {
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || printf ' %s' "$p"
    done
}
# shellcheck disable=SC2086
missing=$(not_installed $packages)
# shellcheck disable=SC2086
missing32=$(not_installed $packages32)
if [ -n "$missing$missing32" ]; then
    echo "installing:$missing$missing32"
    export DEBIAN_FRONTEND=noninteractive
    if [ -n "$missing32" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update -q
    # shellcheck disable=SC2086
    [ -z "$missing" ] || apt-get install -y -q $missing
    # shellcheck disable=SC2086
    [ -z "$missing32" ] || apt-get install -y -q --no-install-recommends $missing32
fi
