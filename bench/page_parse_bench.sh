#!/usr/bin/env bash
# Cost of reading large saved judge pages.
#
# 1. Peak memory and time per page shape: pages near the 32 MiB limit built from
#    the shapes that cost most per byte (runs of line breaks, runs of tags, one
#    tag with millions of attributes, deep unclosed nesting, long runs of
#    character references), each read with `velmo problem URL --from-file`.
#    Printed: the page's bytes, the peak resident memory, the bytes of memory
#    per byte of page above the run on a tiny page, and the time of the page
#    against the time of the same shape at half its size (about 2 when the
#    work is linear in the page).
# 2. A 15 MB Codeforces page whose 20 samples hold 10,000 lines each in
#    per-line divisions, against creating an empty problem (hyperfine).
# Usage: bench/page_parse_bench.sh [path/to/velmo] [MiB per page, default 30]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
mib=${2:-30}
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ws/.velmo"
printf '[core]\nproblem: \n\n' >"$work/ws/.velmo/config"
printf '[core]\nfeatures: \nlanguage: simplecpp\n\n' >"$work/ws/velmo.ini"
(cd "$work/ws" && "$velmo" init >/dev/null 2>&1 || true)

# Writes <dir>/<shape>.html for every shape, about `size` bytes each, and
# <dir>/shapes.txt: one "shape url" line per page.
make_pages() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
out, size = sys.argv[1], int(sys.argv[2])

def repeat(unit, room):
    return unit * max(1, room // len(unit))

def codeforces(samples_input, around=("", ""), extra=""):
    head = ('<html><body><div id="sidebar"><table class="rtable"><tr><th>'
            '<a href="/contest/4">R</a></th></tr></table></div>')
    statement = ('<div class="problem-statement"><div class="header">'
                 '<div class="title">A. Big</div><div class="input-file"><div>input</div>'
                 'standard input</div><div class="output-file"><div>output</div>'
                 'standard output</div></div>' + extra + '<div class="sample-tests">'
                 '<div class="input"><div class="title">Input</div><pre>' + samples_input +
                 '</pre></div><div class="output"><div class="title">Output</div>'
                 '<pre>1</pre></div></div></div>')
    return head + around[0] + statement + around[1] + '</body></html>'

def codechef(block):
    return ('<html><body><span id="problem-code">BIG</span><div id="problem-page">'
            '<div class="content"><p>Sample</p><pre><b>Input:</b>' + block +
            '<b>Output:</b>1</pre></div></div></body></html>')

cf = "https://codeforces.com/contest/4/problem/A"
chef = "https://www.codechef.com/problems/BIG"
shapes = {
    "lines-br-self-closing": (cf, codeforces(repeat("1<br/>", size))),
    "lines-br-codechef": (chef, codechef(repeat("1<br/>", size))),
    "br-run": (cf, codeforces(repeat("<br>", size))),
    "text-and-empty-tags": (cf, codeforces(repeat("x<a/>", size))),
    "a-tags": (cf, codeforces("1", extra=repeat("<a>", size))),
    "many-attributes": (cf, codeforces("1", extra='<div class="x" ' + repeat("a ", size) + '>')),
    "deep-nesting": (cf, codeforces("1", around=(repeat("<div><b>", size), ""))),
    "entity-run-text": (cf, codeforces(repeat("&lt;&amp;&#x41;&nGt;", size))),
    "entity-run-values": (cf, codeforces("1", extra='<a href="' + repeat("&amp;&quot;", size) + '">')),
}
with open(f"{out}/shapes.txt", "w") as listing:
    for name, (url, page) in shapes.items():
        with open(f"{out}/{name}.html", "w") as f:
            f.write(page)
        listing.write(f"{name} {url}\n")
PY
}

mkdir -p "$work/full" "$work/half" "$work/tiny"
make_pages "$work/full" $((mib * 1024 * 1024 - 4096))
make_pages "$work/half" $((mib * 1024 * 1024 / 2))
make_pages "$work/tiny" 64

# Prints "<max RSS in KiB> <seconds>" for one parse of the page.
measure() {
  rm -rf "$work/ws/cf4A" "$work/ws/chefBIG"
  (cd "$work/ws" && /usr/bin/time -f "%M %e" -o "$work/time.txt" \
    "$velmo" problem "$2" --from-file "$1" >/dev/null 2>"$work/stderr.txt") || true
  cat "$work/time.txt" | tail -1
}

printf '%-24s %8s %9s %11s %9s %12s\n' shape "page MB" "peak MB" "bytes/byte" seconds "t / t(half)"
while read -r shape url; do
  read -r tiny_kib _ < <(measure "$work/tiny/$shape.html" "$url")
  read -r half_kib half_s < <(measure "$work/half/$shape.html" "$url")
  read -r full_kib full_s < <(measure "$work/full/$shape.html" "$url")
  bytes=$(stat -c %s "$work/full/$shape.html")
  awk -v s="$shape" -v b="$bytes" -v k="$full_kib" -v t="$tiny_kib" -v f="$full_s" -v h="$half_s" \
    'BEGIN { printf "%-24s %8.1f %9.1f %11.1f %9.2f %12s\n", s, b / 1e6, k / 1024,
             (k - t) * 1024 / b, f, (h > 0.05 ? sprintf("%.2f", f / h) : "-") }'
done <"$work/full/shapes.txt"
rm -rf "$work/full" "$work/half" "$work/tiny"

command -v hyperfine >/dev/null || { echo "hyperfine is needed for the timing part" >&2; exit 1; }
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
