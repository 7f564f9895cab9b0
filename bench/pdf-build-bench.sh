#!/usr/bin/env bash
# Times a whole build (drive file list, selection, information file, pdftotext for every PDF,
# parts, join, log) against the same pdftotext commands run one after another and one per core
# (run as root, by hand):
#   bench/pdf-build-bench.sh N [work folder]          N text PDFs made by bin/bench/pdf_corpus
#   bench/pdf-build-bench.sh --pdfs FOLDER [work]     the PDFs found under FOLDER (real ones)
# Makes an NTFS image with mkntfs, writes the PDFs onto it through ntfs-3g, lists the drive with
# Koridex, then times bin/bench/pdf_build (the build's logic without windows) and
# bin/bench/build_windows (the same build through the program's windows, from OK to the finish
# text) beside the bare loops over the same files: one pdftotext after another, and
# `xargs -P$(nproc)`. All sides run in the same run, so their ratios hold on a loaded machine.
# KEEP_IMAGE=1 reuses an existing image; AHEAD=1 makes pdf_build convert one document at a time
# (the default is one pdftotext per core); SEQUENTIAL=0 leaves the one-after-another loop out;
# WINDOWS_BUILD=0 leaves the build through the windows out; PAGES=1 makes every generated PDF
# one page long (the default is one to eight pages); BEFORE=<bin folder> also times that folder's
# bench/pdf_build (an earlier build of the program) in the same run; PARALLEL_AFTER=0 leaves the
# second parallel loop out (for large N on a busy machine).
set -euo pipefail
SOURCE=
if [ "${1:-}" = --pdfs ]; then
  SOURCE=$(cd "$2" && pwd)
  N=$(find "$SOURCE" -type f -iname '*.pdf' | wc -l)
  WORK=${3:-/tmp/pdf-build-bench-real}
else
  N=${1:-100}
  WORK=${2:-/tmp/pdf-build-bench-$N${PAGES:+-p$PAGES}}
fi
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${VARNIK_BIN_DIR:-$HERE/../build/bin}
IMG=$WORK/volume.img
MNT=$WORK/mnt
PROG=$WORK/program
CORES=$(nproc)
mkdir -p "$WORK" "$MNT" "$PROG/Datenbank/Temp"

# shellcheck source=bench/ntfs-image.sh
source "$HERE/ntfs-image.sh"

if [ "${KEEP_IMAGE:-0}" != 1 ] || [ ! -e "$IMG" ]; then
  rm -f "$IMG"
  if [ -n "$SOURCE" ]; then
    MB=$(( $(du -sm "$SOURCE" | cut -f1) * 3 / 2 + 64 ))
  else
    MB=$(( N * 40 / 1024 + 64 ))
  fi
  truncate -s ${MB}M "$IMG"
  mkntfs -F -Q -q -s 512 -c 4096 "$IMG" >/dev/null 2>&1
  mount_image
  if [ -n "$SOURCE" ]; then
    # The PDFs in their folders as found.
    mkdir -p "$MNT/Berichte"
    while IFS= read -r -d '' f; do
      mkdir -p "$MNT/Berichte/$(dirname "${f#"$SOURCE"/}")"
      cp "$f" "$MNT/Berichte/${f#"$SOURCE"/}"
    done < <(find "$SOURCE" -type f -iname '*.pdf' -print0 | sort -z)
  else
    "$BIN/bench/pdf_corpus" "$MNT/Berichte" "$N" "${PAGES:-8}"
  fi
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
rm -f "$PROG"/Datenbank/Bench* "$PROG"/Datenbank/Fenster* "$PROG"/Datenbank/Vorher*
find "$MNT" -iname '*.pdf' -print0 | sort -z > "$WORK/files"
OUT=$WORK/out
rm -rf "$OUT"
mkdir -p "$OUT"
# Each PDF followed by its own output file, for the loop one per core.
i=0
while IFS= read -r -d '' f; do
  i=$((i + 1))
  printf '%s\0%s\0' "$f" "$OUT/$i.txt"
done < "$WORK/files" > "$WORK/pairs"
# The PDFs in the page cache for every side alike.
find "$MNT" -iname '*.pdf' -exec cat {} + > /dev/null

now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc; }

START=$(now)
xargs -0 -n2 -P"$CORES" pdftotext -layout -enc UTF-8 < "$WORK/pairs"
PARALLEL=$(since "$START")
rm -rf "$OUT" && mkdir -p "$OUT"

START=$(now)
"$BIN/bench/pdf_build" "$WINPROG" E 'E:\' Bench
BUILD=$(since "$START")

EARLIER=
if [ -n "${BEFORE:-}" ]; then
  START=$(now)
  "$BEFORE/bench/pdf_build" "$WINPROG" E 'E:\' Vorher
  EARLIER=$(since "$START")
fi

# The same build through the windows, from OK to the finish text (the list exists: "Nein").
WINDOWS=
if [ "${WINDOWS_BUILD:-1}" != 0 ]; then
  WINDOWS_OUT=$("$BIN/bench/build_windows" "$PROG" "$MNT" Fenster)
  echo "$WINDOWS_OUT"
  WINDOWS=$(echo "$WINDOWS_OUT" | sed -n 's/.* in \([0-9.]*\) s.*/\1/p')
fi

PARALLEL2=$PARALLEL
if [ "${PARALLEL_AFTER:-1}" != 0 ]; then
  START=$(now)
  xargs -0 -n2 -P"$CORES" pdftotext -layout -enc UTF-8 < "$WORK/pairs"
  PARALLEL2=$(since "$START")
fi

LOOP=
if [ "${SEQUENTIAL:-1}" != 0 ]; then
  START=$(now)
  while IFS= read -r -d '' f; do
    pdftotext -layout -enc UTF-8 "$f" "$WORK/out.txt"
  done < "$WORK/files"
  LOOP=$(since "$START")
fi
SAME="not compared (no build through the windows)"
if [ -n "$WINDOWS" ]; then
  cmp -s "$PROG/Datenbank/Bench_UTF8Dokument.txt" "$PROG/Datenbank/Fenster_UTF8Dokument.txt" &&
    SAME="byte-identical" || SAME="differ (paths differ only if the names do)"
fi
unmount_image

echo "documents:    $N PDFs, $(du -sh "$SOURCE" 2>/dev/null | cut -f1) on $CORES cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "parallel:     $PARALLEL s before, $PARALLEL2 s after the builds (xargs -P$CORES pdftotext)"
PAR=$(echo "scale=3; ($PARALLEL + $PARALLEL2) / 2" | bc)
echo "whole build:  $BUILD s (process start to log), $(echo "scale=2; $BUILD / $PAR" | bc)x the parallel loop"
if [ -n "$EARLIER" ]; then
  echo "earlier build: $EARLIER s ($BEFORE), $(echo "scale=2; $EARLIER / $PAR" | bc)x the parallel loop, $(echo "scale=2; $EARLIER * 1000 / $N" | bc) ms a document"
fi
echo "per document: $(echo "scale=2; $BUILD * 1000 / $N" | bc) ms (build), $(echo "scale=2; $PAR * 1000 / $N" | bc) ms (parallel loop)"
if [ -n "$WINDOWS" ]; then
  echo "windows:      $WINDOWS s from OK to the finish text, $(echo "scale=2; $WINDOWS / $PAR" | bc)x the parallel loop"
fi
if [ -n "$LOOP" ]; then
  echo "sequential:   $LOOP s (one pdftotext after another), build $(echo "scale=2; $BUILD / $LOOP" | bc)x"
fi
echo "documents:    the two builds' document files $SAME"
