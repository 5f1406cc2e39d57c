#!/usr/bin/env bash
# Installs what is needed, then builds and runs the whole test suite twice:
# a normal build and an AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DVOLMAR_SANITIZE=ON
cmake --build build-san -j"$jobs"
(cd build-san && ctest --output-on-failure -j"$jobs" --timeout 300)
