#!/bin/sh
# Runs every test: native unit and integration tests in a 64-bit and a 32-bit build, the sanitizer
# build with and without SSE2, and both Windows builds under Wine; each build also checks its own
# binaries' tables and release archives. Every test set runs even when an earlier one fails.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh

# Each build's workflow preset configures, builds and tests it: CI runs them one after another.
# win64 last: it also reads the 32-bit binaries' version resources, which a 64-bit process can
# where Wine cannot start 32-bit programs; and where the 32-bit Wine tests are all skipped, the
# run still closes on tests that ran. It also makes the NuGet package of both builds, which a
# Mono host restores and runs with the linux build's libkzqtools.so.
failed=""
for preset in linux linux32 asan asan-scalar win32 win64; do
    echo "== $preset"
    if [ "$preset" = win64 ]; then
        # Kept in the build's cache, which the workflow's own configure step leaves as it is.
        cmake --preset win64 -DKZQ_WIN32_BIN_DIR="$PWD/build/win32/bin" \
            -DKZQ_NATIVE_BIN_DIR="$PWD/build/linux/bin" > /dev/null
    fi
    cmake --workflow --preset "$preset" || failed="$failed $preset"
    # Written when this machine cannot start the build's programs under Wine.
    cat "build/$preset/wineprefix.cannot-start" 2>/dev/null || true
done
if [ -n "$failed" ]; then
    echo "failed in:$failed"
    exit 1
fi
