#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it with the
# project's .clang-format, and names the files.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
status=0
for file in "${files[@]}"; do
  if ! clang-format --style=file "$file" | cmp -s - "$file"; then
    echo "not formatted: $file (run clang-format -i $file)"
    status=1
  fi
done
exit $status
