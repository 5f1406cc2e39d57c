#!/usr/bin/env bash
# Installs what is needed, builds the library and runs the example batch program
# on its bundled input, showing the printed output and the exit status.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build build -j"$(nproc)" >/dev/null || exit 1
cd examples
../build/example_run < example_input.txt
status=$?
echo "example_run exit status: $status"
