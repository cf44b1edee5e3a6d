#!/bin/sh
# Runs a host on every fixture of DATA_DIR that has an expected dump and compares what it prints
# with that dump: dump_fixtures.sh DATA_DIR COMMAND [ARGUMENT...]; each fixture's path is added
# as the command's last argument. Fails when the host prints otherwise for any fixture or does
# not end with status 0, naming each such fixture.
set -u
data=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
count=0
for expected in "$data"/*.expected; do
    fixture=${expected%.expected}
    "$@" "$fixture.reg" >"$scratch/out" 2>"$scratch/err" </dev/null
    status=$?
    count=$((count + 1))
    if [ "$status" -ne 0 ] || ! cmp -s "$scratch/out" "$expected"; then
        echo "$(basename "$fixture"): exit status $status; differences from the expected dump:"
        diff "$expected" "$scratch/out" | head -n 20
        cat "$scratch/err"
        failed=1
    fi
done
if [ "$count" -eq 0 ]; then
    echo "no fixture with an expected dump in $data"
    exit 1
fi
echo "$count fixtures read"
exit $failed
