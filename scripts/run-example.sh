#!/usr/bin/env bash
# Installs what is needed, builds the library and runs the example batch program
# on its bundled input, showing the printed output and the exit status.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1
echo "== configuring and building the library and the example program"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
cmake --build build -j"$(nproc)" --target example_run lorvat || exit 1
echo "== APPS_DEFAULTS=example.tokens examples/example_run < examples/example_input.txt"
cd examples
APPS_DEFAULTS=example.tokens ../build/example_run < example_input.txt
status=$?
echo "== example_run exit status: $status"
if [ "$status" -eq 8 ]; then
  echo "   (8 is the run's completion code: the input holds one bad stage on purpose, reported as an error)"
fi
echo "== examples/lorvat example_messages.shef (decoded values on standard output, messages on standard error)"
../build/lorvat example_messages.shef
status=$?
echo "== lorvat exit status: $status"
echo "   (0: the input was decoded to its end; the bad value on line 4 is reported, not fatal)"
