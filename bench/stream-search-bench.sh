#!/bin/bash
# Compares build/bin/bench/stream-search with grep on a 1 GiB UTF-8 file of German text.
# Usage: bench/stream-search-bench.sh [BIN_DIR] [DATA_FILE]
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/bin}/bench/stream-search
data=${2:-/tmp/varnik-bench-german-1g.txt}
if [ ! -s "$data" ]; then
  echo "generating $data"
  python3 - "$data" <<'PY'
import random, sys
random.seed(5)
words = ("der die das und ist nicht ein eine zu den von mit sich des auf für im dem "
         "Bundesregierung Regierung Verordnung Gemeinde Bürger Straße größer Übersicht "
         "Änderung über Maßnahme Haushalt Ausschuss Beschluss Bericht Jahr Antrag Gesetz "
         "Verwaltung Kommission Förderung Verfahren Prüfung Öffentlichkeit Zuständigkeit "
         "wurde werden hat haben sind war waren auch nach bei aus wie oder wenn als "
         "Vertrag Unternehmen Kosten Mittel Ergebnis Stadt Land Bundestag Länder").split()
lines = []
size = 0
while size < 16 << 20:
    line = " ".join(random.choice(words) for _ in range(random.randint(3, 16)))
    if random.random() < 0.1:
        line = line[0].upper() + line[1:] + "."
    lines.append(line)
    size += len(line.encode()) + 2
chunk = ("\r\n".join(lines) + "\r\n").encode()
with open(sys.argv[1], "wb") as out:
    for _ in range(64):
        out.write(chunk)
PY
fi
cat "$data" > /dev/null  # into the page cache
measure() {  # prints seconds of the command
  local start end
  start=$(date +%s.%N)
  "$@" > /tmp/varnik-bench-out.txt
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
size_mb=$(( $(stat -c %s "$data") / 1000000 ))
for term in Regierung Straße; do
  for mode in sensitive insensitive; do
    if [ $mode = sensitive ]; then flags="--case-sensitive"; gflags=""; else flags=""; gflags="-i"; fi
    t_grep=$(measure env LC_ALL=C grep -c $gflags -F "$term" "$data")
    ours=$("$bin" "$data" "$term" $flags)
    t_ours_rate=$(echo "$ours" | sed 's/.*mb_per_s=//')
    grep_rate=$(echo "$size_mb / $t_grep" | bc)
    grep_hits=$(LC_ALL=C grep -o $gflags -F "$term" "$data" | wc -l)
    echo "term=$term $mode: $ours | grep_mb_per_s=$grep_rate grep_o_hits=$grep_hits"
  done
done
