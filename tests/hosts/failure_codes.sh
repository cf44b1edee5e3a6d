#!/bin/sh
# Drives a host into every failure that a host of the real library can meet on Linux and
# compares the result that the host names for each step with failure_codes.expected:
#   failure_codes.sh DATA_DIR COMMAND [ARGUMENT...]
# The host is started as COMMAND [ARGUMENT...] --failures MISSING FOLDER EMPTY, with a file that
# does not exist, a folder (which Linux opens and then refuses to read) and an export without
# entries; it names each result by the constants of the declarations it was built with.
# Not provoked: KZQ_ERR_WINSOCK_STARTUP, KZQ_ERR_WINSOCK_VERSION and KZQ_ERR_HOST_NAME, which
# the Linux library cannot return (its sockets layer needs no start-up and gethostname does not
# fail); KZQ_ERR_HOST_LOOKUP, which needs a host name that does not resolve, so a change of the
# machine's name; and KZQ_ERR_NO_MEMORY, which needs the heap to refuse 8 KiB while the host's
# own run-time still runs. The unit tests give each of them over the fake platform layers.
set -u
data=$1
shift
expected=$(dirname "$0")/failure_codes.expected
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$@" --failures "$data/no-such-file.reg" "$data" "$data/no_entries.reg" \
    >"$scratch/out" 2>"$scratch/err" </dev/null
status=$?
if [ "$status" -ne 0 ] || ! cmp -s "$scratch/out" "$expected"; then
    echo "exit status $status; differences from the expected results:"
    diff "$expected" "$scratch/out"
    cat "$scratch/err"
    exit 1
fi
echo "every step gave its expected result"
