#!/usr/bin/env bash
# Refresh of a test directory with many tests, next to a plain cp of the same
# files in the same run: `velmo update_tests` should cost little more than the
# copies it makes.
# Usage: bench/update_tests.sh [path to velmo] [number of tests]
# (default: build/release/src/velmo, 1000)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
[[ -x $velmo ]] || { echo "no velmo binary at $velmo (build first or pass its path)" >&2; exit 1; }
count=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/.velmo" "$work/p/.velmoproblem" "$work/copy"
printf '[core]\nproblem: p\n' > "$work/.velmo/config"
for i in $(seq 1 "$count"); do
  printf '%s\n' "$i" > "$work/p/case$i.in"
  printf '%s\n' "$i" > "$work/p/case$i.out"
done

cd "$work"
hyperfine -w 3 \
  "$velmo update_tests" \
  "rm -f copy/*; cp p/*.in p/*.out copy/"
