#!/bin/bash
# Builds everything with AddressSanitizer/UBSan (clang) and runs every test,
# including a bounded run of each fuzz target, after checking that the libraries
# link one way only. Prints CTest's summary and times. CTest runs every test in the
# project's fixed environment (offscreen, the set-up script's fonts only, C.UTF-8, UTC,
# private XDG folders: docs/testing.md, "The test environment"), whatever the desktop's settings.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${TESSAVANE_TEST_BUILD:-$ROOT/build/asan}
JOBS=${JOBS:-$(nproc)}

t0=$(date +%s)
./scripts/setup-deps.sh

echo "== format check"
./scripts/format.sh --check

echo "== translation check"
./scripts/check-translations.sh

echo "== nested loops"
./scripts/check-nested-loops.sh
./scripts/check-dialog-owners.sh

echo "== file writes and settings reads"
./scripts/check-file-writes.sh
./scripts/check-settings-reads.sh
./scripts/check-settings-writes.sh
./scripts/check-json-reads.sh

echo "== fuzz targets"
./scripts/check-fuzz-targets.sh

t1=$(date +%s)
echo "== configure and build ($BUILD)"
cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DTESSAVANE_SANITIZE=ON -DTESSAVANE_FUZZ=ON -DTESSAVANE_BENCH=ON >/dev/null
echo "== layers"
./scripts/check-layers.sh "$BUILD"
cmake --build "$BUILD" -j "$JOBS"
t2=$(date +%s)

echo "== tests (environment: $BUILD/test-env)"
set +e
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 600
rc=$?
set -e
t3=$(date +%s)

echo "== times: set-up $((t1 - t0)) s, build $((t2 - t1)) s, tests $((t3 - t2)) s, total $((t3 - t0)) s"
exit $rc
