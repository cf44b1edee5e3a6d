#!/bin/sh
# Runs a host of the entry API on every export under DATA_DIR, and on one of them from a folder
# named with characters outside every ANSI code page, and compares what it prints and its exit
# status with kzqdump --entries, the library's own view of the same file:
#   entries_match_kzqdump.sh KZQDUMP DATA_DIR COMMAND [ARGUMENT...]
# Each file's path is added as the command's last argument. Names each file where the two
# differ.
set -u
kzqdump=$1
data=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Mono and kzqdump take the command line's bytes as UTF-8.
export LC_ALL=C.UTF-8

# The fixture of hidden characters, in a folder named in Cyrillic, Japanese and with an emoji:
# the path reaches the library in UTF-16 and, on Linux, as UTF-8 from it.
folder="$scratch/Ключ 日本語 😀"
mkdir "$folder"
cp "$data/entries/dump_utf16le_characters.reg" "$folder/Данные 😀.reg"

failed=0
count=0
for file in $(cd "$data" && find . -name '*.reg' | sort) "$folder/Данные 😀.reg"; do
    case $file in
    ./*) path="$data/${file#./}" ;;
    *) path=$file ;;
    esac
    "$kzqdump" --entries "$path" >"$scratch/expected" 2>/dev/null </dev/null
    expected=$?
    if [ "$path" = "$folder/Данные 😀.reg" ] && [ "$expected" -ne 0 ]; then
        echo "$path: kzqdump did not read it (exit status $expected)"
        failed=1
    fi
    "$@" "$path" >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    count=$((count + 1))
    if [ "$status" -ne "$expected" ] || ! cmp -s "$scratch/out" "$scratch/expected"; then
        echo "$path: exit status $status, kzqdump's $expected; differences from kzqdump's entries:"
        diff "$scratch/expected" "$scratch/out" | head -n 20
        cat "$scratch/err"
        failed=1
    fi
done
echo "$count exports read as kzqdump reads them"
exit $failed
