#!/usr/bin/env bash
# A small NTFS demo drive for trying out a build (set-up convenience, not part of the program):
#   scripts/demo-drive.sh up      make the image once (build/demo-drive/Demo.img, a few dozen
#                                 German and English PDFs from the asset tool) and mount it
#   scripts/demo-drive.sh down    unmount it
#   scripts/demo-drive.sh remove  unmount it and delete the image
# The drive map gives the mounted image the next free drive letter the first time the program
# converts one of its paths (in the folder choice of the new-database dialog).
# When a step fails, its own message stays on the terminal, a line names the step, and nothing
# half made is left behind (no partial image, no empty mount folder).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
DEMO=$ROOT/build/demo-drive
IMG=$DEMO/Demo.img
MNT=$DEMO/Laufwerk

fail() {
  echo "demo-drive: $*" >&2
  exit 1
}
# A tool from PATH, or from where Debian puts the system tools (an everyday user's PATH often
# lacks the sbin folders).
tool() {
  local dir
  if command -v "$1" >/dev/null 2>&1; then
    command -v "$1"
    return
  fi
  for dir in /usr/sbin /sbin /usr/bin /bin; do
    if [ -x "$dir/$1" ]; then
      echo "$dir/$1"
      return
    fi
  done
  fail "$1 is not installed (Debian package $2; bash scripts/install-deps.sh installs it)"
}
as_root() {
  if [ "$(id -u)" = 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    fail "mounting needs root, and sudo is not installed: run the command as root"
  fi
}
mounted() { grep -q " $MNT " /proc/self/mountinfo; }

# Takes away what an interrupted "up" made: the partial image, its mount, an empty folder.
clean_up() {
  if [ -e "$IMG.part" ]; then
    if mounted; then as_root umount "$MNT" || true; fi
    rm -f "$IMG.part"
  fi
  if [ -d "$MNT" ] && ! mounted; then rmdir "$MNT" 2>/dev/null || true; fi
  if [ -d "$DEMO" ]; then rmdir "$DEMO" 2>/dev/null || true; fi
}

case "${1:-up}" in
  up)
    trap clean_up EXIT
    MKNTFS=$(tool mkntfs ntfs-3g)
    NTFS3G=$(tool ntfs-3g ntfs-3g)
    UMOUNT=$(tool umount mount)
    mkdir -p "$MNT"
    if [ ! -e "$IMG" ]; then
      cmake --build build --target make_assets >/dev/null ||
        fail "the asset tool (make_assets) did not build"
      truncate -s 32M "$IMG.part"
      # mkntfs talks about an image not being a disk: its words are shown only when it fails.
      if ! said=$("$MKNTFS" -F -Q -q -L Demo "$IMG.part" 2>&1); then
        echo "$said" >&2
        fail "mkntfs could not make the image"
      fi
      as_root "$NTFS3G" "$IMG.part" "$MNT" || fail "the new image could not be mounted (as root)"
      build/assets/make_assets demo "$MNT" >/dev/null || fail "the demo PDFs could not be written"
      as_root "$UMOUNT" "$MNT" || fail "the new image could not be unmounted"
      mv "$IMG.part" "$IMG"
    fi
    if ! mounted; then
      as_root "$NTFS3G" -o "uid=$(id -u),gid=$(id -g)" "$IMG" "$MNT" ||
        fail "the demo drive could not be mounted (as root)"
    fi
    trap - EXIT
    echo "Demo drive mounted at $MNT"
    ;;
  down)
    if mounted; then as_root "$(tool umount mount)" "$MNT"; fi
    ;;
  remove)
    if mounted; then as_root "$(tool umount mount)" "$MNT"; fi
    rm -rf "$DEMO"
    ;;
  *)
    echo "usage: scripts/demo-drive.sh up|down|remove" >&2
    exit 2
    ;;
esac
