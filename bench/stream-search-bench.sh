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
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# run COMMAND...: its output into $out; prints the wall-clock seconds and the processor seconds
# (user and system), the latter telling more on a machine shared with other work.
run() {
  local TIMEFORMAT="%R %U %S" times
  times=$( { time "$@" > "$out"; } 2>&1 )
  echo "$times" | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
size=$(stat -c %s "$data")
rate() { echo "$size / $1 / 1000000" | bc; }
hits_of() { sed -n 's/^hits=\([0-9]*\).*/\1/p' "$out"; }
ratio() { echo "scale=2; $1 / $2" | bc; }
for term in Regierung Straße; do
  for mode in sensitive insensitive; do
    if [ $mode = sensitive ]; then flags="--case-sensitive"; gflags=""; else flags=""; gflags="-i"; fi
    grep_hits=$(LC_ALL=C grep -o $gflags -F "$term" "$data" | wc -l)
    echo "term=$term $mode: grep_o_hits=$grep_hits"
    for _ in $(seq "$rounds"); do
      read -r w_grep c_grep < <(run env LC_ALL=C grep -c $gflags -F "$term" "$data")
      read -r w_ours c_ours < <(run "$bin" "$data" "$term" $flags)
      hits=$(hits_of)
      [ "$hits" = "$grep_hits" ] || echo "  HIT COUNTS DIFFER: ours $hits, grep -o $grep_hits"
      line="  ours ${w_ours} s ($(rate "$w_ours") MB/s, cpu ${c_ours} s, hits=$hits)"
      line+=" | grep -c ${w_grep} s ($(rate "$w_grep") MB/s, cpu ${c_grep} s)"
      line+=" | speed ours/grep $(ratio "$w_grep" "$w_ours")x (cpu $(ratio "$c_grep" "$c_ours")x)"
      if [ -n "$old" ]; then
        read -r w_old c_old < <(run "$old" "$data" "$term" $flags)
        line+=" | old ${w_old} s (cpu ${c_old} s, hits=$(hits_of))"
      fi
      echo "$line"
    done
  done
done
