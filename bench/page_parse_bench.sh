#!/usr/bin/env bash
# Cost of reading a large saved judge page next to creating an empty problem:
# both runs make one problem with its scaffold and test list; the page run also
# tokenizes and parses a 15 MB Codeforces page whose 20 samples hold 10,000 lines
# each in per-line divisions, and writes those samples.
# Usage: bench/page_parse_bench.sh [path/to/velmo]   (default: build/release/src/velmo)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ws/.velmo"
printf '[core]\nproblem: \n\n' >"$work/ws/.velmo/config"
printf '[core]\nfeatures: \nlanguage: simplecpp\n\n' >"$work/ws/velmo.ini"
(cd "$work/ws" && "$velmo" init >/dev/null 2>&1 || true)

/usr/bin/python3 - "$work/page.html" <<'PY'
import sys
lines = "".join(f'<div class="test-example-line test-example-line-{i % 2}">{i} {i * 7} &amp; x</div>'
                for i in range(10000))
samples = "".join(f'<div class="input"><div class="title">Input</div><pre>{lines}</pre></div>'
                  f'<div class="output"><div class="title">Output</div><pre>{lines}</pre></div>'
                  for _ in range(10))
page = ('<html><body><div id="sidebar"><table class="rtable"><tr><th><a href="/contest/4">R</a>'
        '</th></tr></table></div><div class="problem-statement"><div class="header">'
        '<div class="title">A. Big</div><div class="input-file"><div>input</div>standard input</div>'
        '<div class="output-file"><div>output</div>standard output</div></div>'
        f'<div class="sample-tests">{samples}</div></div></body></html>')
open(sys.argv[1], "w").write(page)
PY
ls -l "$work/page.html" | awk '{print "page bytes:", $5}'

cd "$work/ws"
hyperfine --warmup 2 --min-runs 10 \
  --prepare "rm -rf '$work/ws/cf4A' '$work/ws/empty'" \
  --command-name "empty problem" "'$velmo' problem empty" \
  --command-name "15 MB saved page" "'$velmo' problem https://codeforces.com/contest/4/problem/A --from-file '$work/page.html'"
