#!/usr/bin/env bash
# Builds the tests and the programs with the address and undefined-behaviour sanitizers into
# build-sanitize/ and runs the fast tests there. Arguments go to ctest instead of the default `-L unit`
# (scripts/test-sanitize.sh -L x11, or -LE root for everything but the root tests).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
# Warnings are held to account in the main build; the instrumented compile warns about other
# things (what it can prove of its own checks) and keeps them as warnings.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVARNIK_SANITIZE=address,undefined -DVARNIK_WERROR=OFF >/dev/null
# The tests and what they start (the programs, the program folder); no benchmarks.
cmake --build build-sanitize -j"$(nproc)" --target tests/all
# Any finding fails the test that made it, with a stack; the leak check reads the suppressions
# of leaks that libraries below the program keep until exit. The tests that start the programs
# pass these variables on, so the sanitized programs report the same way.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/sanitize-leaks.supp:print_suppressions=0"
cd build-sanitize
if [ "$#" -eq 0 ]; then set -- -L unit; fi
ctest --output-on-failure -j"$(nproc)" --timeout 900 "$@"
