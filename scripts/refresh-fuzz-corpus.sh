#!/bin/sh
# Refreshes fuzz/corpus, the inputs every fuzz run starts from: fuzzes for SECONDS (default 600)
# from the corpus in the tree and the fixtures, with one job per core, then keeps the smallest set
# of inputs that reaches every branch that the old corpus, the fixtures and the new inputs reach.
# Branches, not how often each is taken: that keeps the corpus at some hundred kilobytes, where
# every such count would keep megabytes. Inputs stay within the test command's -max_len.
# Commit what changed. Directories given after SECONDS (absolute, or from the tree's root), such
# as the corpus of a longer run, are merged in too.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-600}
[ $# -gt 0 ] && shift
jobs=$(nproc)
fuzzer=build/asan/bin/kzq_reader_fuzzer
max_len=$(sed -n 's/.*-max_len=\([0-9]*\).*/\1/p' fuzz/CMakeLists.txt | head -n 1)

cmake --preset asan
cmake --build --preset asan --target kzq_reader_fuzzer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/grown" "$work/merged"
cp fuzz/corpus/* "$work/grown/" 2>/dev/null || true
# Each job writes its log into the current directory.
(cd "$work" && "$root/$fuzzer" grown "$root/tests/data" -dict="$root/fuzz/reg.dict" \
    -max_len="$max_len" -max_total_time="$seconds" -reload=30 -jobs="$jobs" -workers="$jobs" \
    > /dev/null 2>&1)
"$fuzzer" -merge=1 -use_counters=0 -max_len="$max_len" "$work/merged" "$work/grown" \
    tests/data "$@" 2>&1 | tail -n 2
rm -rf fuzz/corpus
mkdir fuzz/corpus
cp "$work/merged"/* fuzz/corpus/
echo "fuzz/corpus: $(ls fuzz/corpus | wc -l) inputs, $(du -sk fuzz/corpus | cut -f1) KB"
