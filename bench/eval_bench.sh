#!/usr/bin/env bash
# Throughput and peak memory of eval_tests next to cmp(1) reading the same
# amount of text:
#   - 1,000 tests of a few kilobytes each;
#   - one test whose output is 50 MB (numbers and words, half of the numbers
#     written differently from the expected output, so the numeric path runs);
#   - one test whose output and expected output are 1 GB each (the 50 MB test
#     twenty times over): memory must stay bounded whatever the sizes.
# Peak memory is the maximum resident set size that /usr/bin/time -v reports.
# cmp compares the concatenated expected outputs with an identical copy, so it
# reads every byte and starts one process, not one per test.
# Usage: bench/eval_bench.sh [path/to/velmo]   (default: build/release/src/velmo)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A workspace with one active stream problem; prints its test directory.
make_workspace() {
  local root=$1
  mkdir -p "$root/.velmo" "$root/p/.velmoproblem/test"
  printf '[core]\nproblem = p\n' >"$root/.velmo/config"
  : >"$root/velmo.ini"
  printf '[problem]\nname = p\ndouble_precision = 0.000001\ntype = file,stdin,stdout\n' \
    >"$root/p/problem.ini"
  printf '[problem]\nlanguage = c++\n' >"$root/p/.velmoproblem/config"
}

# generate DIR COUNT LINES: COUNT tests named tNNNN with LINES lines each.
generate() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
directory, count, lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
expected_line = "{0} {1}.5 word{2} -{0}e-3\n"
actual_line = "{0} {1}.50 word{2} -{0}E-3\n"
with open(f"{directory}/testList.txt", "w") as tests, open(f"{directory}/report.orig", "w") as report:
    for t in range(count):
        name = f"t{t:04d}"
        tests.write(f"{name} Run\n")
        report.write(f"{name} ran\n")
        with open(f"{directory}/{name}.etalon", "w") as e, open(f"{directory}/{name}.out", "w") as a:
            for i in range(lines):
                e.write(expected_line.format(i, i % 1000, i % 7))
                a.write((actual_line if i % 2 else expected_line).format(i, i % 1000, i % 7))
PY
}

# grow DIR TIMES: makes the single test of DIR TIMES as long.
grow() {
  local dir=$1 times=$2 kind
  for kind in etalon out; do
    for _ in $(seq "$times"); do cat "$dir/t0000.$kind"; done >"$dir/big.$kind"
    mv "$dir/big.$kind" "$dir/t0000.$kind"
  done
}

# bench NAME ROOT RUNS: mean time and MB/s of eval_tests, and of cmp over as
# many bytes, and the peak memory of eval_tests.
bench() {
  local name=$1 root=$2 runs=$3
  local dir=$root/p/.velmoproblem/test
  local bytes
  bytes=$(cat "$dir"/*.etalon "$dir"/*.out | wc -c)
  cat "$dir"/*.etalon >"$work/expected.cat"
  cat "$dir"/*.etalon >"$work/copy.cat"
  (cd "$root" && cp "$dir/report.orig" "$dir/report.txt" && "$velmo" eval_tests >/dev/null) ||
    { echo "eval_tests failed on $name" >&2; exit 1; }
  cp "$dir/report.orig" "$dir/report.txt"
  local peak
  peak=$(cd "$root" && /usr/bin/time -v "$velmo" eval_tests 2>&1 >/dev/null |
    sed -n 's/.*Maximum resident set size (kbytes): //p')
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/eval.json" \
    --prepare "cp '$dir/report.orig' '$dir/report.txt'" \
    "cd '$root' && '$velmo' eval_tests >/dev/null" >/dev/null
  hyperfine --style none --warmup 1 --runs "$runs" --shell=none --export-json "$work/cmp.json" \
    "cmp $work/expected.cat $work/copy.cat" >/dev/null
  rm -f "$work/expected.cat" "$work/copy.cat"
  /usr/bin/python3 - "$name" "$bytes" "$work/eval.json" "$work/cmp.json" "$peak" <<'PY'
import json, sys
name, size, peak = sys.argv[1], int(sys.argv[2]), int(sys.argv[5])
def mean(path):
    return json.load(open(path))["results"][0]["mean"]
ev, cm = mean(sys.argv[3]), mean(sys.argv[4])
mb = size / 1e6
print(f"{name:<18} {mb:6.1f} MB   eval_tests {ev*1000:7.1f} ms {mb/ev:7.1f} MB/s"
      f"   cmp {cm*1000:7.1f} ms {mb/cm:7.1f} MB/s   eval/cmp {ev/cm:5.1f}x"
      f"   peak {peak/1024:6.1f} MB")
PY
}

make_workspace "$work/many"
generate "$work/many/p/.velmoproblem/test" 1000 100
make_workspace "$work/large"
generate "$work/large/p/.velmoproblem/test" 1 1600000

echo "MB: expected and actual outputs read by eval_tests; cmp reads as many bytes"
bench "1,000 tests" "$work/many" 5
bench "one 50 MB output" "$work/large" 5
rm -rf "$work/many"
grow "$work/large/p/.velmoproblem/test" 20
bench "one 1 GB output" "$work/large" 2
