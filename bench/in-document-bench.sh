#!/bin/bash
# Compares the document pane's in-document scan with grep -c -i -F on a 2 GiB UTF-8 file of
# German text (the same text as the stream-search benchmark, twice as long).
# Usage: bench/in-document-bench.sh [BIN_DIR] [DATA_FILE]
set -euo pipefail
bin=${1:-$(dirname "$0")/../build/bin}/bench/in-document-scan
data=${2:-/tmp/varnik-bench-german-2g.txt}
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
    for _ in range(128):
        out.write(chunk)
PY
fi
cat "$data" > /dev/null  # into the page cache
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /tmp/varnik-bench-out.txt
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
size_mb=$(( $(stat -c %s "$data") / 1000000 ))
for term in Regierung Straße Zuständigkeit; do
  for round in 1 2 3; do
    t_grep=$(seconds env LC_ALL=C grep -c -i -F "$term" "$data")
    t_ours=$(seconds "$bin" "$data" "$term")
    echo "term=$term round=$round: ours $(cat /tmp/varnik-bench-out.txt) process_s=$t_ours" \
         "| grep -c -i -F: s=$t_grep mb_per_s=$(echo "$size_mb / $t_grep" | bc)"
  done
done
