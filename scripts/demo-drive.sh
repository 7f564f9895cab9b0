#!/usr/bin/env bash
# A small NTFS demo drive for trying out a build (set-up convenience, not part of the program):
#   scripts/demo-drive.sh up      make the image once (build/demo-drive/Demo.img, a few dozen
#                                 German and English PDFs from the asset tool) and mount it
#   scripts/demo-drive.sh down    unmount it
#   scripts/demo-drive.sh remove  unmount it and delete the image
# The drive map gives the mounted image the next free drive letter the first time the program
# converts one of its paths (in the folder choice of the new-database dialog).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DEMO=$ROOT/build/demo-drive
IMG=$DEMO/Demo.img
MNT=$DEMO/Laufwerk

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
mounted() { grep -q " $MNT " /proc/self/mountinfo; }

case "${1:-up}" in
  up)
    mkdir -p "$MNT"
    if [ ! -e "$IMG" ]; then
      cmake --build build --target make_assets >/dev/null
      truncate -s 32M "$IMG.part"
      mkntfs -F -Q -q -L Demo "$IMG.part" >/dev/null 2>&1
      as_root ntfs-3g "$IMG.part" "$MNT"
      build/assets/make_assets demo "$MNT" >/dev/null
      as_root umount "$MNT"
      mv "$IMG.part" "$IMG"
    fi
    if ! mounted; then
      as_root ntfs-3g -o "uid=$(id -u),gid=$(id -g)" "$IMG" "$MNT"
    fi
    echo "Demo drive mounted at $MNT"
    ;;
  down)
    if mounted; then as_root umount "$MNT"; fi
    ;;
  remove)
    if mounted; then as_root umount "$MNT"; fi
    rm -rf "$DEMO"
    ;;
  *)
    echo "usage: scripts/demo-drive.sh up|down|remove" >&2
    exit 2
    ;;
esac
