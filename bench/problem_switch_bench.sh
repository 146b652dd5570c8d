#!/usr/bin/env bash
# Cost of the commands that switch problems, against `velmo printRoot` (the
# start-up alone) in the same workspace: checkout back and forth between two
# problems, and `lang` rewriting nothing but the problem state.
# Usage: bench/problem_switch_bench.sh [VELMO_BINARY]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
[[ -x $velmo ]] || { echo "no velmo binary at $velmo (build first or pass its path)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
CXX=true "$velmo" init >/dev/null
"$velmo" problem a >/dev/null
"$velmo" problem b >/dev/null

runs=200
measure() {
  local label=$1
  shift
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  printf '%-28s %8.3f ms per run\n' "$label" "$(echo "($end - $start) / $runs / 1000000" | bc -l)"
}

measure 'velmo printRoot (baseline)' "$velmo" printRoot
measure 'sh + checkout a + checkout b' sh -c "'$velmo' checkout a && '$velmo' checkout b"
measure 'velmo lang cpp' "$velmo" lang cpp
