#!/usr/bin/env bash
# Configures and builds into build/: everything, or only the targets named
# (scripts/build.sh VARNIK_PDF Koridex program_folder).
set -euo pipefail
cd "$(dirname "$0")/.."
# CI (CI=true) treats warnings as errors; everyday builds keep them as warnings.
werror=OFF
if [ "${CI:-}" = true ] || [ "${VARNIK_WERROR:-}" = ON ]; then werror=ON; fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNIK_WERROR="$werror" >/dev/null
if [ "$#" -gt 0 ]; then
  cmake --build build -j"$(nproc)" --target "$@"
else
  cmake --build build -j"$(nproc)"
fi
