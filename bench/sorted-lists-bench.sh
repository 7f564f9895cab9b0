#!/bin/bash
# The sorted-list run on a 100 MB German UTF-8 document ("Nur Wörter" and "Wörter und Sätze")
# beside tr | sort -u -f in a German locale, on the same document: wall time and peak memory.
# Usage: bench/sorted-lists-bench.sh [BIN_DIR] [DATA_FILE]
# The German locale of sort is made with localedef when missing (needs root).
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/bin}/bench/sorted-lists
data=${2:-/tmp/varnik-bench-sorted-lists-100m.txt}
work=$(mktemp -d /tmp/varnik-sorted-lists.XXXXXX)
trap 'rm -rf "$work"' EXIT
export VARNIK_DRIVE_MAP="$work/Laufwerke.txt" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen
[ -s "$data" ] || "$bin" generate "$data" 100
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
cat "$data" > /dev/null  # into the page cache
echo "document: $(stat -c %s "$data") bytes"
for mode in words both; do
  rm -rf "$work/db" && mkdir -p "$work/db"
  LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 /usr/bin/time -f "  whole process: %e s, peak %M KB" \
    "$bin" run "$data" "$mode" "$work/db"
done
echo "tr | sort -u -f (de_DE.UTF-8):"
/usr/bin/time -f "  tr: %e s, peak %M KB" tr ' ,;:\t' '\n' < "$data" > "$work/words.txt"
LC_ALL=de_DE.UTF-8 /usr/bin/time -f "  sort: %e s, peak %M KB" sort -u -f "$work/words.txt" > "$work/sorted.txt"
start=$(date +%s.%N)
tr ' ,;:\t' '\n' < "$data" | LC_ALL=de_DE.UTF-8 sort -u -f > /dev/null
end=$(date +%s.%N)
echo "  pipeline: $(echo "$end - $start" | bc) s, $(wc -l < "$work/sorted.txt") lines"
