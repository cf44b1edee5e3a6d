#!/bin/sh
# Drives a host of the .NET reader into each failure that its users can meet, and compares what
# each step gave with entry_failures.expected:
#   entry_failures.sh DATA_DIR COMMAND [ARGUMENT...]
# The host is started as COMMAND [ARGUMENT...] --failures MISSING FOLDER NOT_AN_EXPORT EXPORT
# with a file that does not exist, a folder (which Linux opens and then refuses to read), a file
# without a registry export's header and an export.
set -u
data=$1
shift
expected=$(dirname "$0")/entry_failures.expected
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$@" --failures "$data/no-such-file.reg" "$data" "$data/entries/dump_not_an_export.reg" \
    "$data/entries/dump_utf16le_characters.reg" >"$scratch/out" 2>"$scratch/err" </dev/null
status=$?
if [ "$status" -ne 0 ] || ! cmp -s "$scratch/out" "$expected"; then
    echo "exit status $status; differences from the expected results:"
    diff "$expected" "$scratch/out"
    cat "$scratch/err"
    exit 1
fi
echo "every step gave its expected result"
