#!/usr/bin/env bash
# Installs, builds the two programs and their program folder (no tests, no benchmarks) and
# starts the main program from that folder. Meant for the everyday user: sudo serves only the
# install (packages, and Koridex's root part with its polkit action) and the demo drive's
# mount; Koridex asks for its own rights.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh VARNIK_PDF Koridex program_folder
bash scripts/install-root-part.sh
BIN=$(pwd)/build/bin
# Without an NTFS drive to index, a small demo drive is mounted (scripts/demo-drive.sh remove
# takes it away again).
if ! grep -qE ' - (fuseblk|ntfs|ntfs3) ' /proc/self/mountinfo; then
  bash scripts/demo-drive.sh up || echo "No demo drive: the program starts without one (the reason is above)." >&2
fi
# Started from its folder, the program keeps its databases and result pages below it.
if [ "$(id -u)" -eq 0 ]; then
  echo "Running as root: browsers may refuse to run as root; the result pages are written to $BIN/Datenbank/Temp/ (first page QX_Ergebnis.htm)" >&2
fi
cd "$BIN"
exec ./VARNIK_PDF
