#!/usr/bin/env bash
# Prints the share of the included headers' bytes that `velmo make` keeps for
# the solutions over the AtCoder Library in tests/fixtures/ac-library (a
# workspace made by init --cpp-use-system-headers): the all-in-one header
# with three features, and twelve headers with something of each. Each
# submission is also compiled alone with g++ and run on the samples.
# Usage: bench/ac_library_share.sh [BUILD_DIR]   (default: build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/release}
cmake --build "$build" --target velmo >/dev/null
velmo=$build/src/velmo
fixtures=$top/tests/fixtures/ac-library

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$velmo" init --cpp-use-system-headers >/dev/null
cp -r "$fixtures/lib/." cpplib/
"$velmo" problem p >/dev/null

for solution in three_features dozen; do
  cp "$fixtures/$solution.cpp" p/p.cpp
  "$velmo" make
  g++ -O2 -DONLINE_JUDGE -o submission p/submission.cpp
  for sample in "$fixtures/$solution".*.in; do
    ./submission <"$sample" | cmp -s - "${sample%.in}.out" ||
      { echo "$solution: the submission differs on $(basename "$sample")" >&2; exit 1; }
  done
  headers=$(g++ -MM -MT x -I cpplib p/p.cpp | tr ' \\' '\n\n' | grep '^cpplib/' | sort -u)
  header_bytes=$(cat $headers | wc -c)
  submission_bytes=$(wc -c <p/submission.cpp)
  python3 -c "import sys; s, h, n = map(int, sys.argv[1:4]); print(f'{sys.argv[4]}: submission {s} bytes of {h} bytes in {n} headers ({100 * s / h:.1f}%)')" \
    "$submission_bytes" "$header_bytes" "$(echo "$headers" | wc -l)" "$solution"
done
