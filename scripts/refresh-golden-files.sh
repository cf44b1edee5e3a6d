#!/bin/sh
# Makes the golden dumps again after an intended change of what kzqdump prints: every
# tests/data/**/NAME.expected becomes kzqdump's output for the NAME.reg beside it, as the golden
# tests run it. The fixtures in tests/data itself are dumped by the native build. Those under
# tests/data/double_byte, named cpNNN_..., are read in the double-byte code page NNN, which only
# Windows gives a program: the 64-bit Windows build's kzqdump dumps them under Wine in the locale
# that selects that code page, as double_byte_wine_test does. A run that writes anything to
# standard error, or ends with another status than the dump's own (0 after the end of the file,
# 1 after a failure), leaves its file as it was and fails the script. Review the diff, then commit
# it. On an unchanged tree the script changes nothing.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

cmake --preset linux > /dev/null
cmake --build --preset linux --target kzqdump kzqtools
cmake --preset win64 > /dev/null
cmake --build --preset win64 --target kzqdump kzqtools

prefix=build/win64/wineprefix
work=$(mktemp -d)
sh cmake/wine-prefix.sh start "$prefix" 64
trap 'sh cmake/wine-prefix.sh stop "$prefix"; rm -rf "$work"' EXIT

# The locale that selects a double-byte code page under Wine, as the Wine tests set it.
locale_for() {
    case $1 in
    932) echo ja_JP.UTF-8 ;;
    936) echo zh_CN.UTF-8 ;;
    950) echo zh_TW.UTF-8 ;;
    *) return 1 ;;
    esac
}

failed=0
for expected in $(find tests/data -name '*.expected' | sort); do
    fixture=${expected%.expected}
    file=$(basename "$fixture")
    if [ ! -f "$fixture.reg" ]; then
        echo "$expected: no $file.reg beside it" >&2
        failed=1
        continue
    fi
    status=0
    case $fixture in
    tests/data/double_byte/*)
        code_page=$(echo "$file" | sed -n 's/^cp\([0-9]*\)_.*/\1/p')
        if ! locale=$(locale_for "$code_page"); then
            echo "$expected: no locale known for the code page of $file" >&2
            failed=1
            continue
        fi
        WINEPREFIX="$prefix" KZQ_WINE_LOCALE=$locale sh cmake/wine-run.sh \
            build/win64/bin/kzqdump.exe "Z:$root/$fixture.reg" > "$work/out" 2> "$work/err" ||
            status=$?
        ;;
    *)
        build/linux/bin/kzqdump "$root/$fixture.reg" > "$work/out" 2> "$work/err" || status=$?
        ;;
    esac
    # The status that goes with the dump: the golden tests hold kzqdump to it.
    if grep -q "$(printf '^end\tKZQ_END_OF_FILE$')" "$work/out"; then
        wanted=0
    else
        wanted=1
    fi
    if [ -s "$work/err" ]; then
        echo "$expected: kept, as kzqdump wrote to standard error:" >&2
        cat "$work/err" >&2
        failed=1
        continue
    fi
    if [ "$status" -ne "$wanted" ]; then
        echo "$expected: kept, as kzqdump ended with status $status after a dump that calls" \
            "for $wanted" >&2
        failed=1
        continue
    fi
    cp "$work/out" "$expected"
done
git status --short tests/data
exit $failed
