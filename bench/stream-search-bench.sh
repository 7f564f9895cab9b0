#!/bin/bash
# Compares build/bin/bench/stream-search with grep on a 1 GiB UTF-8 file of German text, both
# timed as whole processes in the same round, case-sensitive (grep -c -F) and ignoring case
# (grep -c -i -F); the hit counts are checked against grep -o.
# Usage: bench/stream-search-bench.sh [BIN_DIR] [DATA_FILE]
#   ROUNDS=N (default 3) rounds per term and mode
#   OLD_BIN_DIR=DIR also times DIR/bench/stream-search (another build) in each round
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/bin}/bench/stream-search
data=${2:-/tmp/varnik-bench-german-1g.txt}
rounds=${ROUNDS:-3}
old=${OLD_BIN_DIR:+$OLD_BIN_DIR/bench/stream-search}
if [ ! -s "$data" ]; then
  echo "generating $data"
  python3 "$(dirname "$0")/make-german-text.py" "$data" 64
fi
cat "$data" > /dev/null  # into the page cache
# shellcheck source=bench/timing.sh
source "$(dirname "$0")/timing.sh"
size=$(stat -c %s "$data")
rate() { echo "$size / $1 / 1000000" | bc; }
hits_of() { sed -n 's/^hits=\([0-9]*\).*/\1/p' /tmp/varnik-bench-out.txt; }
for term in Regierung Straße; do
  for mode in sensitive insensitive; do
    if [ $mode = sensitive ]; then flags="--case-sensitive"; gflags=""; else flags=""; gflags="-i"; fi
    grep_hits=$(LC_ALL=C grep -o $gflags -F "$term" "$data" | wc -l)
    echo "term=$term $mode: grep_o_hits=$grep_hits"
    for _ in $(seq "$rounds"); do
      t_grep=$(seconds env LC_ALL=C grep -c $gflags -F "$term" "$data")
      t_ours=$(seconds "$bin" "$data" "$term" $flags)
      hits=$(hits_of)
      [ "$hits" = "$grep_hits" ] || echo "  HIT COUNTS DIFFER: ours $hits, grep -o $grep_hits"
      line="  ours ${t_ours} s ($(rate "$t_ours") MB/s, hits=$hits)"
      line+=" | grep -c ${t_grep} s ($(rate "$t_grep") MB/s)"
      line+=" | ours/grep speed $(echo "scale=2; $t_grep / $t_ours" | bc)x"
      if [ -n "$old" ]; then
        t_old=$(seconds "$old" "$data" "$term" $flags)
        line+=" | old ${t_old} s ($(rate "$t_old") MB/s, hits=$(hits_of))"
      fi
      echo "$line"
    done
  done
done
