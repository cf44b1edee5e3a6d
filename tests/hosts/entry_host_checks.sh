#!/bin/sh
# Holds a host of the entry API against the library's own view, kzqdump --entries. The host
# takes the modes of pascal_entry_host.pas (--dump, --two, --failures, --layout); each check
# gives it a scratch folder of its own, which it must leave empty.
#
#   entry_host_checks.sh fixtures KZQDUMP DATA_DIR HOST...
#       every *.reg under DATA_DIR: the host's --dump prints what kzqdump --entries prints, on
#       standard output, and ends with the same exit status
#   entry_host_checks.sh two KZQDUMP FILE1 FILE2 HOST...
#       both files read at once: each file's lines are its own kzqdump --entries output
#   entry_host_checks.sh failures EXPECTED NOT_AN_EXPORT EXPORT HOST...
#       the host's --failures output equals EXPECTED
#   entry_host_checks.sh layout LAYOUT_PROGRAM HOST...
#       the host's --layout equals what LAYOUT_PROGRAM prints of the C structure
# Fails naming what differs.
set -u
check=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/folder"
tab=$(printf '\t')

# The folder that the host was given must be empty again: nothing it made is left behind.
left_behind() {
    if [ -n "$(ls -A "$scratch/folder")" ]; then
        echo "the host left files behind:"
        ls -A "$scratch/folder"
        return 0
    fi
    return 1
}

case $check in
fixtures)
    kzqdump=$1 data=$2
    shift 2
    failed=0
    count=0
    for fixture in $(find "$data" -name '*.reg' | sort); do
        "$kzqdump" --entries "$fixture" >"$scratch/want" 2>/dev/null </dev/null
        want=$?
        "$@" --dump "$scratch/folder" "$fixture" >"$scratch/got" 2>"$scratch/err" </dev/null
        got=$?
        count=$((count + 1))
        if [ "$got" -ne "$want" ] || ! cmp -s "$scratch/want" "$scratch/got"; then
            echo "$fixture: exit status $got, kzqdump's $want; differences from kzqdump's dump:"
            diff "$scratch/want" "$scratch/got" | head -n 20
            cat "$scratch/err"
            failed=1
        fi
        left_behind && failed=1
    done
    if [ "$count" -eq 0 ]; then
        echo "no export under $data"
        exit 1
    fi
    echo "$count files read as kzqdump reads them"
    exit $failed
    ;;
two)
    kzqdump=$1 first=$2 second=$3
    shift 3
    "$@" --two "$scratch/folder" "$first" "$second" >"$scratch/got" 2>"$scratch/err" </dev/null
    status=$?
    failed=0
    if [ "$status" -ne 0 ]; then
        echo "exit status $status"
        cat "$scratch/err"
        failed=1
    fi
    number=1
    for file in "$first" "$second"; do
        "$kzqdump" --entries "$file" >"$scratch/want" </dev/null
        sed -n "s/^$number$tab//p" "$scratch/got" >"$scratch/file"
        if ! cmp -s "$scratch/want" "$scratch/file"; then
            echo "$file, read beside the other: differences from kzqdump's dump:"
            diff "$scratch/want" "$scratch/file" | head -n 20
            failed=1
        fi
        number=2
    done
    # One entry of each in turn: the second line of the output is the second file's first.
    if [ "$(sed -n "1s/$tab.*//p;2s/$tab.*//p" "$scratch/got" | tr -d '\n')" != 12 ]; then
        echo "the host did not read the files in turn"
        failed=1
    fi
    left_behind && failed=1
    [ "$failed" -eq 0 ] && echo "both files read at once as kzqdump reads each"
    exit $failed
    ;;
failures)
    expected=$1 not_an_export=$2 export=$3
    shift 3
    "$@" --failures "$scratch/folder" "$not_an_export" "$export" >"$scratch/got" \
        2>"$scratch/err" </dev/null
    status=$?
    failed=0
    if [ "$status" -ne 0 ] || ! cmp -s "$expected" "$scratch/got"; then
        echo "exit status $status; differences from the expected results:"
        diff "$expected" "$scratch/got"
        cat "$scratch/err"
        failed=1
    fi
    left_behind && failed=1
    [ "$failed" -eq 0 ] && echo "every step gave its expected result"
    exit $failed
    ;;
layout)
    program=$1
    shift
    if ! "$program" >"$scratch/want" || ! "$@" --layout >"$scratch/got"; then
        echo "the layout was not printed"
        exit 1
    fi
    if ! cmp -s "$scratch/want" "$scratch/got"; then
        echo "the declaration's layout differs from the C structure's (< C, > the host):"
        diff "$scratch/want" "$scratch/got"
        exit 1
    fi
    tr '\n' ' ' <"$scratch/got"
    echo
    ;;
*)
    echo "unknown check: $check"
    exit 2
    ;;
esac
