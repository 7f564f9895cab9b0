#!/usr/bin/env bash
# Times a whole build (drive file list, selection, information file, one pdftotext per PDF,
# parts, join, log) against the same pdftotext commands run one after another in a shell loop
# (run as root, by hand):
#   bench/pdf-build-bench.sh N [work folder]
# Makes an NTFS image with mkntfs, writes N PDFs onto it through ntfs-3g with
# bin/bench/pdf_corpus, lists the drive with Koridex, then times bin/bench/pdf_build and the
# bare loop over the same files; bin/bench/build_windows makes the same build through the
# program's windows and times it from OK to the finish text. KEEP_IMAGE=1 reuses an existing image; AHEAD=1 converts one
# document at a time (the default is one pdftotext per core).
set -euo pipefail
N=${1:-100}
WORK=${2:-/tmp/pdf-build-bench-$N}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${VARNIK_BIN_DIR:-$HERE/../build/bin}
IMG=$WORK/volume.img
MNT=$WORK/mnt
PROG=$WORK/program
mkdir -p "$WORK" "$MNT" "$PROG/Datenbank/Temp"

# shellcheck source=bench/ntfs-image.sh
source "$HERE/ntfs-image.sh"

if [ "${KEEP_IMAGE:-0}" != 1 ] || [ ! -e "$IMG" ]; then
  rm -f "$IMG"
  truncate -s $(( N * 40 / 1024 + 64 ))M "$IMG"
  mkntfs -F -Q -q -s 512 -c 4096 "$IMG" >/dev/null 2>&1
  mount_image
  "$BIN/bench/pdf_corpus" "$MNT/Berichte" "$N"
  unmount_image
fi

cp "$BIN/Koridex" "$PROG/Koridex"
ln -sf "$(command -v pdftotext)" "$PROG/pdftotext"
echo "E: $MNT | $IMG" > "$WORK/Laufwerke.txt"
export VARNIK_DRIVE_MAP=$WORK/Laufwerke.txt XDG_CONFIG_HOME=$WORK/config QT_QPA_PLATFORM=offscreen
LIST=$PROG/Datenbank/Haupt_Dateinamen_Liste_Laufwerk_E.txt
rm -f "$LIST"
"$PROG/Koridex" open E
mount_image
WINPROG="C:$(echo "$PROG" | tr / '\\')\\"
rm -f "$PROG"/Datenbank/Bench* "$PROG"/Datenbank/Fenster*

START=$(date +%s.%N)
"$BIN/bench/pdf_build" "$WINPROG" E 'E:\' Bench
BUILD=$(echo "$(date +%s.%N) - $START" | bc)
# The same build through the windows, from OK to the finish text (the list exists: "Nein").
WINDOWS_OUT=$("$BIN/bench/build_windows" "$PROG" "$MNT" Fenster)
echo "$WINDOWS_OUT"
WINDOWS=$(echo "$WINDOWS_OUT" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p')

find "$MNT" -name '*.pdf' -print0 | sort -z > "$WORK/files"
START=$(date +%s.%N)
while IFS= read -r -d '' f; do
  pdftotext -layout -enc UTF-8 "$f" "$WORK/out.txt"
done < "$WORK/files"
LOOP=$(echo "$(date +%s.%N) - $START" | bc)
unmount_image

echo "whole build:  $BUILD s (process start to log)"
echo "bare loop:    $LOOP s ($N pdftotext runs)"
echo "ratio:        $(echo "scale=2; $BUILD / $LOOP" | bc)x the bare loop"
echo "windows:      $WINDOWS s from OK to the finish text, $(echo "scale=2; $WINDOWS / $LOOP" | bc)x the bare loop"
