#!/usr/bin/env bash
# Installs, builds and starts the main program from its program folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# Without an NTFS drive to index, a small demo drive is mounted (scripts/demo-drive.sh remove
# takes it away again).
if ! grep -qE ' - (fuseblk|ntfs|ntfs3) ' /proc/self/mountinfo; then
  bash scripts/demo-drive.sh up || echo "No demo drive (mounting needs root)." >&2
fi
cd build/bin
exec ./VARNIK_PDF
