#!/usr/bin/env bash
# Start-up cost of commands that parse no C++: `velmo printRoot` against a
# do-nothing process as the baseline, and a whole `velmo init` in a fresh
# directory. Usage: bench/startup_bench.sh [VELMO_BINARY]
# Without hyperfine, falls back to /usr/bin/time over a loop.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
[[ -x $velmo ]] || { echo "no velmo binary at $velmo (build first or pass its path)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
workspace=$scratch/ws
mkdir -p "$workspace/.velmo" "$workspace/problem/sub"
printf '[core]\nfeatures: \nlanguage: cpp\n\n' >"$workspace/velmo.ini"
printf '[core]\nproblem: \n\n' >"$workspace/.velmo/config"
# Every init below runs the compiler probe; keep the system compiler's cost
# out of the figure unless the caller set CXX.
export CXX=${CXX:-true}

if command -v hyperfine >/dev/null; then
  cd "$workspace/problem/sub"
  hyperfine -N --warmup 20 --min-runs 200 \
    --command-name baseline true \
    --command-name 'velmo printRoot' "$velmo printRoot" \
    --command-name 'velmo getopt core language' "$velmo getopt core language"
  cd "$scratch"
  hyperfine -N --warmup 2 --min-runs 10 \
    --prepare "sh -c 'rm -rf $scratch/init && mkdir $scratch/init'" \
    --command-name 'velmo init' "sh -c 'cd $scratch/init && exec $velmo init'"
else
  cd "$workspace/problem/sub"
  echo "200 x velmo printRoot:"
  /usr/bin/time -f '%e s total, %M KB max resident' \
    sh -c "for i in \$(seq 200); do '$velmo' printRoot >/dev/null; done"
  echo "200 x true (baseline):"
  /usr/bin/time -f '%e s total' sh -c 'for i in $(seq 200); do true; done'
  mkdir "$scratch/init" && cd "$scratch/init"
  echo "velmo init:"
  /usr/bin/time -f '%e s, %M KB max resident' "$velmo" init >/dev/null
fi
