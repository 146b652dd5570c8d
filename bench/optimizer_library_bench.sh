#!/usr/bin/env bash
# Times the submission builder (both clang runs and every optimizer pass) on
# the solutions over the guarded library of tests/fixtures/optimizer_library
# against one clang++-16 -fsyntax-only of the same solution, and prints the
# ratio and the submission's share of the headers it includes.
# Usage: bench/optimizer_library_bench.sh [BUILD_DIR] (default: build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build/release}")
cmake --build "$build" --target inliner_driver velmo >/dev/null
. "$top/bench/clang_options.sh"
driver=$build/inliner/inliner_driver
library=$top/tests/fixtures/optimizer_library

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp"

# The options of a workspace made by init --cpp-use-system-headers.
mkdir -p "$work/ws"
(cd "$work/ws" && "$build/src/velmo" init --cpp-use-system-headers >/dev/null)
read_clang_options "$build/src/velmo" "$work/ws"
options+=(-I "$library/lib")
quoted_options=$(printf '%q ' "${options[@]}")

for solution in few_features many_headers; do
  source=$library/$solution.cpp
  builder="$driver $work/tmp $work/$solution.out.cpp $source -- $quoted_options"
  baseline="clang++-16 -fsyntax-only $quoted_options $source"
  hyperfine --warmup 1 --runs 5 --export-json "$work/$solution.json" \
    --command-name builder "$builder" --command-name 'clang -fsyntax-only' "$baseline"
  headers=$(sed -n 's/^#include "\(.*\)"/\1/p' "$source" | sort -u)
  [ "$solution" = few_features ] && headers=$(cd "$library/lib" && ls cplib/*.hpp)
  header_bytes=$(cd "$library/lib" && cat $headers | wc -c)
  python3 - "$work/$solution.json" "$solution" "$(wc -c <"$work/$solution.out.cpp")" "$header_bytes" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ratio = results["builder"] / results["clang -fsyntax-only"]
size, headers = int(sys.argv[3]), int(sys.argv[4])
print(f"{sys.argv[2]}: builder / clang -fsyntax-only: {ratio:.2f}; "
      f"submission {size} bytes of {headers} header bytes ({size / headers:.2f})")
PY
done
