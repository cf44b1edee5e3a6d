#!/bin/sh
# Takes a Windows build's release archive as a CMake user does: unpacked into a folder with a
# blank in its name and then moved, and found by the README's host project.
#   cmake_package_test.sh host     SOURCE_DIR ARCHIVE VERSION TOOLCHAIN OTHER_TOOLCHAIN
#   cmake_package_test.sh requests SOURCE_DIR ARCHIVE VERSION TOOLCHAIN OTHER_TOOLCHAIN
# TOOLCHAIN is the mingw-w64 toolchain file of the archive's word size, OTHER_TOOLCHAIN that of
# the other one.
# host: the project builds with TOOLCHAIN, links the import library of mingw-w64, and its program
# runs under Wine (WINEPREFIX) with the DLL copied beside it and prints what kzqdump prints for
# tests/data/example.reg; ends with 77 (skipped) where Wine cannot start the build's programs.
# requests: find_package accepts the versions that fit and refuses, saying why, those that do
# not, a host of OTHER_TOOLCHAIN's word size, a host that does not build for Windows, a project
# with no language enabled yet and an incomplete package; a host of the Microsoft toolchain is
# given kzqtools.lib.
set -u
mode=$1
source=$2
archive=$3
version=$4
toolchain=$5
other_toolchain=$6

scratch=$(mktemp -d /tmp/kzq-cmake-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
name=$(basename "$archive" .zip)
mkdir "$scratch/unpacked here" "$scratch/moved there"
unzip -q "$archive" -d "$scratch/unpacked here" || exit 1
mv "$scratch/unpacked here/$name" "$scratch/moved there/kzqtools"
package="$scratch/moved there/kzqtools"
bits=${name##*-win}

# make_project FIND_PACKAGE_CALL: makes the README's host project, with its find_package call
# replaced by FIND_PACKAGE_CALL, and the strict C host of tests/hosts as its host.c.
readme_call='find_package(kzqtools 1.0 CONFIG REQUIRED)'
project="$scratch/host project"
awk '/^```cmake$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$source/README.md" \
    >"$scratch/readme.cmake"
if ! grep -qxF "$readme_call" "$scratch/readme.cmake"; then
    echo "the README's CMake example does not call $readme_call"
    exit 1
fi
make_project() {
    mkdir -p "$project"
    awk -v call="$1" -v readme="$readme_call" '$0 == readme { $0 = call } { print }' \
        "$scratch/readme.cmake" >"$project/CMakeLists.txt"
    cp "$source/tests/hosts/c89_host.c" "$project/host.c"
}

# configure BUILD_DIR [ARGUMENT...]: configures the host project, its output in $scratch/log.
configure() {
    configure_dir=$1
    shift
    cmake -S "$project" -B "$configure_dir" -G Ninja "$@" >"$scratch/log" 2>&1
}

# expect TEXT: fails unless the last configure printed TEXT. CMake wraps a package's reason
# at blanks, so every run of blanks and line ends counts as one blank.
failed=0
expect() {
    if ! tr -s ' \n' '  ' <"$scratch/log" | grep -qF -- "$1"; then
        cat "$scratch/log"
        echo "expected in the output: $1"
        failed=1
    fi
}

# linked BUILD_DIR IMPORT_LIBRARY: fails unless the host's link in BUILD_DIR names the package's
# IMPORT_LIBRARY and no other of its import libraries.
linked() {
    commands=$(ninja -C "$1" -t commands host)
    for library in kzqtools.lib libkzqtools.dll.a; do
        case $commands in
        *"$package/$library"*) named=yes ;;
        *) named=no ;;
        esac
        wanted=no
        [ "$library" = "$2" ] && wanted=yes
        if [ "$named" != "$wanted" ]; then
            echo "the host's link, which should name the package's $2 only:"
            echo "$commands" | grep -F -- "$package"
            failed=1
            return
        fi
    done
}

run_host() {
    make_project "$readme_call"
    build="$scratch/host build"
    if ! configure "$build" "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
        "-Dkzqtools_DIR=$package/lib/cmake/kzqtools" ||
        ! cmake --build "$build" >>"$scratch/log" 2>&1; then
        cat "$scratch/log"
        echo "the host project did not build against the package"
        exit 1
    fi
    # mingw-w64's linker takes either import library; the package must hand it its own.
    linked "$build" libkzqtools.dll.a
    if ! cmp -s "$package/kzqtools.dll" "$build/kzqtools.dll"; then
        echo "the package's kzqtools.dll is not beside the host's program"
        exit 1
    fi
    fixture="$source/tests/data/example"
    sh "$source/cmake/wine-run.sh" "$build/host.exe" "Z:$(printf '%s' "$fixture.reg" | tr / '\\')" \
        >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    if [ "$status" -eq 77 ]; then
        cat "$scratch/err"
        exit 77
    fi
    # The host writes through the C run-time's text mode, which ends each line with CR LF.
    tr -d '\r' <"$scratch/out" >"$scratch/lines"
    if [ "$status" -ne 0 ] || ! cmp -s "$scratch/lines" "$fixture.expected"; then
        echo "host.exe: exit status $status; differences from the expected dump:"
        diff "$fixture.expected" "$scratch/lines"
        cat "$scratch/err"
        failed=1
    fi
}

# The considered package's line of a refusal, with what follows its version.
considered="$package/lib/cmake/kzqtools/kzqtoolsConfig.cmake, version: $version"

check_requests() {
    build="$scratch/host build"
    # REQUEST|what find_package prints of a refusal, or nothing for a request that fits.
    while IFS='|' read -r request refusal; do
        make_project "find_package(kzqtools $request CONFIG REQUIRED)"
        configure "$build" "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
            "-Dkzqtools_DIR=$package/lib/cmake/kzqtools"
        status=$?
        if [ -z "$refusal" ]; then
            if [ "$status" -ne 0 ]; then
                cat "$scratch/log"
                echo "find_package(kzqtools $request) was refused"
                failed=1
            fi
        elif [ "$status" -eq 0 ]; then
            echo "find_package(kzqtools $request) was accepted"
            failed=1
        else
            # The refused package's version, with nothing after it: the version alone is why.
            if ! grep -qxF "    $considered" "$scratch/log"; then
                cat "$scratch/log"
                echo "find_package(kzqtools $request) was not refused for its version alone"
                failed=1
            fi
            expect "$refusal"
        fi
    done <<TABLE
1.0 EXACT|
1.0.0 EXACT|
0.5...<2.0|
1.0...1.0|
2.0|compatible with requested version "2.0".
1.1|compatible with requested version "1.1".
0.9|compatible with requested version "0.9".
1.0.1 EXACT|matches requested version "1.0.1".
1.1...2.0|compatible with requested version range "1.1...2.0".
0.5...<1.0|compatible with requested version range "0.5...<1.0".
TABLE

    # A host of the other word size, which cannot load this DLL.
    make_project "$readme_call"
    if [ "$bits" -eq 32 ]; then other_bits=64; else other_bits=32; fi
    if configure "$scratch/other build" "-DCMAKE_TOOLCHAIN_FILE=$other_toolchain" \
        "-Dkzqtools_DIR=$package/lib/cmake/kzqtools"; then
        echo "a $other_bits-bit host was given the $bits-bit package"
        failed=1
    fi
    expect "$considered, for $bits-bit Windows hosts: this host is $other_bits-bit and needs kzqtools-$version-win$other_bits"

    # A host of the Microsoft toolchain links kzqtools.lib: clang for the Microsoft ABI, which
    # CMake takes as Microsoft's. With no Microsoft C run-time here to link a program, CMake
    # checks the compiler with a static library, and the host is configured, not built.
    if [ "$bits" -eq 32 ]; then
        processor=x86 target=i686-pc-windows-msvc
    else
        processor=AMD64 target=x86_64-pc-windows-msvc
    fi
    cat >"$scratch/microsoft.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $processor)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET $target)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
TOOLCHAIN
    if configure "$scratch/microsoft build" "-DCMAKE_TOOLCHAIN_FILE=$scratch/microsoft.cmake" \
        "-Dkzqtools_DIR=$package/lib/cmake/kzqtools"; then
        linked "$scratch/microsoft build" kzqtools.lib
    else
        cat "$scratch/log"
        echo "a host of the Microsoft toolchain was refused"
        failed=1
    fi

    # A host that builds for Linux, finding the package under the prefix that names the
    # unpacked archive.
    if configure "$scratch/linux build" "-DCMAKE_PREFIX_PATH=$package"; then
        echo "a Linux host was given the Windows package"
        failed=1
    fi
    expect "$considered, for $bits-bit Windows hosts: this host builds for Linux"

    # An archive unpacked in part: the import library of the host's toolchain is missing.
    rm "$package/libkzqtools.dll.a"
    if configure "$build" "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
        "-Dkzqtools_DIR=$package/lib/cmake/kzqtools"; then
        echo "a package without libkzqtools.dll.a was accepted"
        failed=1
    fi
    expect "lacks $package/libkzqtools.dll.a: unpack the whole archive again"

    # A project that calls find_package before it has enabled a language, when the host's word
    # size is not known.
    sed 's/^project(host C)$/project(host NONE)/' "$project/CMakeLists.txt" >"$scratch/none"
    mv "$scratch/none" "$project/CMakeLists.txt"
    if configure "$scratch/no language build" "-DCMAKE_TOOLCHAIN_FILE=$toolchain" \
        "-Dkzqtools_DIR=$package/lib/cmake/kzqtools"; then
        echo "a project without a language was given the package"
        failed=1
    fi
    expect "$considered, for $bits-bit Windows hosts: this host's word size is not known yet; enable C or C++ (project() or enable_language()) before find_package(kzqtools)"
}

case $mode in
host) run_host ;;
requests) check_requests ;;
*)
    echo "unknown case $mode"
    exit 2
    ;;
esac
exit $failed
