#!/usr/bin/env bash
# Installs, builds and starts the main program from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build/bin
exec ./VARNIK_PDF
