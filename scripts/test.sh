#!/usr/bin/env bash
# Installs, checks the formatting, builds and runs every test. The everyday user runs every test
# but those labelled root (they start Koridex without its question for rights), and is told how
# to run those.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh
bash scripts/install-root-part.sh
cd build
# The tests' result is the script's exit status; the hint comes whatever they gave.
status=0
if [ "$(id -u)" -eq 0 ]; then
  ctest --output-on-failure -j"$(nproc)" --timeout 900 || status=$?
else
  ctest --output-on-failure -j"$(nproc)" --timeout 900 -LE root || status=$?
  echo "The tests labelled root need root: cd build && sudo ctest -L root"
fi
exit "$status"
