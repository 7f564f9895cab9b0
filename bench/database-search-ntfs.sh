#!/usr/bin/env bash
# The database search with its documents on an ntfs-3g drive (run as root, by hand):
#   bench/database-search-ntfs.sh [DOCUMENTS [KB [PRESENT]]]     (20000 documents of 5 KB, 90 %)
# Makes an NTFS image, maps it as E: and runs bin/bench/database-search on it, which puts
# PRESENT percent of the documents onto the drive; the others are missing, so the path rule
# seeks their substitutes. OLD_BIN_DIR=DIR runs an older build's benchmark beside this one,
# alternately, ROUNDS=N times (3), on the same mounted drive (DIR:DIR... for several older
# builds, in that order); equal pages_sha1 figures mean byte-identical result pages.
set -euo pipefail
N=${1:-20000}
KB=${2:-5}
PRESENT=${3:-90}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${VARNIK_BIN_DIR:-$HERE/../build/bin}
WORK=${WORK:-/tmp/varnik-search-ntfs}
IMG=$WORK/volume.img
MNT=$WORK/mnt
mkdir -p "$WORK" "$MNT"

# shellcheck source=bench/ntfs-image.sh
source "$HERE/ntfs-image.sh"

if [ ! -e "$IMG" ]; then
  truncate -s $((N / 20 + 128))M "$IMG"
  mkntfs -F -Q -q -s 512 -c 4096 "$IMG" >/dev/null 2>&1
fi
# Written once: the map a user has is older than any search.
MAP="E: $MNT | $IMG"
[ "$(cat "$WORK/Laufwerke.txt" 2>/dev/null)" = "$MAP" ] || echo "$MAP" > "$WORK/Laufwerke.txt"
export VARNIK_DRIVE_MAP=$WORK/Laufwerke.txt XDG_CONFIG_HOME=$WORK/config QT_QPA_PLATFORM=offscreen
mount_image
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "${ROUNDS:-3}"); do
  echo "round $round"
  IFS=: read -r -a older <<< "${OLD_BIN_DIR:-}"
  for old in "${older[@]}"; do
    echo "  before ($old):"
    "$old/bench/database-search" "$N" "$KB" E "$PRESENT" | sed 's/^/    /'
  done
  echo "  this build:"
  "$BIN/bench/database-search" "$N" "$KB" E "$PRESENT" | sed 's/^/    /'
done
unmount_image
