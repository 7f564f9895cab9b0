# Sourced by the benchmarks that compare a command with grep: seconds COMMAND... prints how many
# seconds the command took; its output goes to /tmp/varnik-bench-out.txt.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /tmp/varnik-bench-out.txt
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
