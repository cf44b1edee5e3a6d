#!/bin/sh
# Runs the Microsoft-style host under Wine on fixtures and compares its output with kzqdump's
# expected dumps: WINEPREFIX=PREFIX run_host.sh WINE_RUN HOST_EXE DATA_DIR FIXTURE...
# Ends with 77 (skipped) where wine-run.sh finds that the build's programs cannot start here.
set -u
run=$1
host=$2
data=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
for fixture in "$@"; do
    file="Z:$(printf '%s' "$data/$fixture.reg" | tr / '\\')"
    sh "$run" "$host" "$file" >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    if [ "$status" -eq 77 ]; then
        cat "$scratch/err"
        exit 77
    fi
    if [ "$status" -ne 0 ] || ! cmp -s "$scratch/out" "$data/$fixture.expected"; then
        echo "$fixture: exit status $status; differences from the expected dump:"
        diff "$data/$fixture.expected" "$scratch/out" | head -n 20
        cat "$scratch/err"
        failed=1
    fi
done
exit $failed
