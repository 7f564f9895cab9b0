#!/usr/bin/env bash
# Times Koridex against find on one NTFS image with N files (run as root, by hand):
#   bench/koridex-bench.sh N [work folder]
# Makes the image with mkntfs, fills it through ntfs-3g with build/bin/bench/koridex_tree (folders of
# 10 to 200 files), unmounts, runs Koridex (offscreen) until its list file is complete, then
# mounts again and runs find -printf over the mounted volume. Keeps the image for a second run when
# KEEP_IMAGE=1 and it exists. COLD=1 empties the page cache before each of the two timed runs
# (both then read the volume from the disk). OTHER_BIN_DIR=<bin folder of another build> runs
# that build's Koridex too, first, on the same image, and compares the two lists byte for byte.
set -euo pipefail
N=${1:-300000}
WORK=${2:-/tmp/koridex-bench-$N}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=${VARNIK_BIN_DIR:-$HERE/../build/bin}
IMG=$WORK/volume.img
MNT=$WORK/mnt
PROG=$WORK/program
mkdir -p "$WORK" "$MNT" "$PROG/Datenbank"

# shellcheck source=bench/ntfs-image.sh
source "$HERE/ntfs-image.sh"

if [ "${KEEP_IMAGE:-0}" != 1 ] || [ ! -e "$IMG" ]; then
  rm -f "$IMG"
  truncate -s $(( N / 1000 * 4 + 512 ))M "$IMG"
  mkntfs -F -Q -q -s 512 -c 4096 "$IMG" >/dev/null 2>&1
  mount_image
  START=$(date +%s.%N)
  "$BIN/bench/koridex_tree" "$MNT" "$N" 1
  unmount_image
  echo "created $N files through ntfs-3g in $(echo "$(date +%s.%N) - $START" | bc) s"
fi

drop_caches() {
  if [ "${COLD:-0}" = 1 ]; then sync; echo 3 > /proc/sys/vm/drop_caches; fi
}
echo "E: $MNT | $IMG" > "$WORK/Laufwerke.txt"
exec {NEVER}<> <(:)  # a pipe nobody writes to: read -t on it is a sleep without a new process

TICKS=$(getconf CLK_TCK)
# Runs the Koridex of one program folder over the image: sets SECONDS_TAKEN, CPU_SECONDS (user and
# system time until the list is complete: on a loaded machine steadier than the wall time) and
# PEAK_MB.
run_koridex() {
  local prog=$1 list=$1/Datenbank/Haupt_Dateinamen_Liste_Laufwerk_E.txt
  rm -f "$list"
  sync
  drop_caches
  local start pid hwm=0 key value rest
  start=$(date +%s.%N)
  QT_QPA_PLATFORM=offscreen VARNIK_DRIVE_MAP=$WORK/Laufwerke.txt XDG_CONFIG_HOME=$WORK/config \
    "$prog/Koridex" open E &
  pid=$!
  while [ ! -e "$list" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "Koridex ended without a list" >&2; exit 1; fi
    while read -r key value rest; do
      [ "$key" = VmHWM: ] && [ "$value" -gt "$hwm" ] && hwm=$value
    done < "/proc/$pid/status" 2>/dev/null || true
    read -r -t 0.002 -u "$NEVER" || true
  done
  SECONDS_TAKEN=$(echo "$(date +%s.%N) - $start" | bc)
  local stat=()
  read -r -a stat < "/proc/$pid/stat" || true
  CPU_SECONDS=$(echo "scale=2; (${stat[13]:-0} + ${stat[14]:-0}) / $TICKS" | bc)
  while read -r key value rest; do
    [ "$key" = VmHWM: ] && [ "$value" -gt "$hwm" ] && hwm=$value
  done < "/proc/$pid/status" 2>/dev/null || true
  wait "$pid"
  PEAK_MB=$(( hwm / 1024 ))
}

cp "$BIN/Koridex" "$PROG/Koridex"
LIST=$PROG/Datenbank/Haupt_Dateinamen_Liste_Laufwerk_E.txt
if [ -n "${OTHER_BIN_DIR:-}" ]; then
  # The other build's Koridex in the same run, on the same image, its list compared byte for byte.
  OTHER=$WORK/other-program
  mkdir -p "$OTHER/Datenbank"
  cp "$OTHER_BIN_DIR/Koridex" "$OTHER/Koridex"
  run_koridex "$OTHER"
  OTHER_TIME=$SECONDS_TAKEN OTHER_CPU=$CPU_SECONDS OTHER_PEAK=$PEAK_MB
fi
run_koridex "$PROG"
KORIDEX=$SECONDS_TAKEN KORIDEX_CPU=$CPU_SECONDS HWM_MB=$PEAK_MB
LINES=$(wc -l < "$LIST")

mount_image
drop_caches
START=$(date +%s.%N)
# find writes its list of the files to a file, as Koridex does (in the order of the folders).
find "$MNT" -type f -printf '%p\r\n' > "$WORK/find-list.txt"
FIND=$(echo "$(date +%s.%N) - $START" | bc)
FOUND=$(wc -l < "$WORK/find-list.txt")
unmount_image

echo "Koridex: $LINES files listed in $KORIDEX s ($KORIDEX_CPU s CPU), peak memory $HWM_MB MB"
if [ -n "${OTHER_BIN_DIR:-}" ]; then
  echo "other:   $(wc -l < "$OTHER/Datenbank/Haupt_Dateinamen_Liste_Laufwerk_E.txt") files listed in $OTHER_TIME s ($OTHER_CPU s CPU), peak memory $OTHER_PEAK MB ($OTHER_BIN_DIR)"
  if cmp -s "$LIST" "$OTHER/Datenbank/Haupt_Dateinamen_Liste_Laufwerk_E.txt"; then
    echo "lists:   byte-identical ($(stat -c %s "$LIST") bytes)"
  else
    echo "lists:   DIFFER" >&2
    exit 1
  fi
fi
echo "find -printf: $FOUND files in $FIND s"
echo "ratio:   $(echo "scale=1; $FIND / $KORIDEX" | bc) times faster than find (page cache: $([ "${COLD:-0}" = 1 ] && echo emptied || echo warm))"
