#!/bin/bash
# Builds everything and says what is there (the simulated server and client join later).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSAVANE_TESTS=OFF >/dev/null
cmake --build build/release
echo "Built programs:"
find build/release -maxdepth 3 -type f -executable -not -name '*.so*' -not -path '*/CMakeFiles/*' | sort
