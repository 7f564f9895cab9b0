#!/bin/bash
# Compares build/bin/bench/stream-search with grep on a 1 GiB UTF-8 file of German text.
# Usage: bench/stream-search-bench.sh [BIN_DIR] [DATA_FILE]
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/bin}/bench/stream-search
data=${2:-/tmp/varnik-bench-german-1g.txt}
if [ ! -s "$data" ]; then
  echo "generating $data"
  python3 "$(dirname "$0")/make-german-text.py" "$data" 64
fi
cat "$data" > /dev/null  # into the page cache
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"
size_mb=$(( $(stat -c %s "$data") / 1000000 ))
for term in Regierung Straße; do
  for mode in sensitive insensitive; do
    if [ $mode = sensitive ]; then flags="--case-sensitive"; gflags=""; else flags=""; gflags="-i"; fi
    t_grep=$(seconds env LC_ALL=C grep -c $gflags -F "$term" "$data")
    ours=$("$bin" "$data" "$term" $flags)
    t_ours_rate=$(echo "$ours" | sed 's/.*mb_per_s=//')
    grep_rate=$(echo "$size_mb / $t_grep" | bc)
    grep_hits=$(LC_ALL=C grep -o $gflags -F "$term" "$data" | wc -l)
    echo "term=$term $mode: $ours | grep_mb_per_s=$grep_rate grep_o_hits=$grep_hits"
  done
done
