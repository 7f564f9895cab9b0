#!/bin/bash
# Compares the document pane's in-document scan with grep -c -i -F on a 2 GiB UTF-8 file of
# German text (the same text as the stream-search benchmark, twice as long).
# Usage: bench/in-document-bench.sh [BIN_DIR] [DATA_FILE]
#   OLD_BIN_DIR=DIR also times DIR/bench/in-document-scan (another build) in each round
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/bin}/bench/in-document-scan
data=${2:-/tmp/varnik-bench-german-2g.txt}
old=${OLD_BIN_DIR:+$OLD_BIN_DIR/bench/in-document-scan}
if [ ! -s "$data" ]; then
  echo "generating $data"
  python3 "$(dirname "$0")/make-german-text.py" "$data" 128
fi
cat "$data" > /dev/null  # into the page cache
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"
size_mb=$(( $(stat -c %s "$data") / 1000000 ))
for term in Regierung Straße Zuständigkeit; do
  for round in 1 2 3; do
    t_grep=$(seconds env LC_ALL=C grep -c -i -F "$term" "$data")
    t_ours=$(seconds "$bin" "$data" "$term")
    line="term=$term round=$round: ours $(cat /tmp/varnik-bench-out.txt) process_s=$t_ours"
    line+=" | grep -c -i -F: s=$t_grep mb_per_s=$(echo "$size_mb / $t_grep" | bc)"
    if [ -n "$old" ]; then
      t_old=$(seconds "$old" "$data" "$term")
      line+=" | old $(cat /tmp/varnik-bench-out.txt) process_s=$t_old"
    fi
    echo "$line"
  done
done
