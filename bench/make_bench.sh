#!/usr/bin/env bash
# Cost of `velmo make` for cpp problems against one clang++-16 -fsyntax-only
# of the same sources with the workspace's own clang options, as ratios
# measured in one run: cold (the cache of precompiled system headers,
# .velmo/preamble-cache, removed before every run; target at most 1.5) and
# warm (its entry present; target at most 0.5). Cases:
#   - a <bits/stdc++.h> solution with one small library header, in both
#     header set-ups (plain init and init --cpp-use-system-headers);
#   - the large library of tests/fixtures/cplib (system headers): the
#     all-in-one header with three features, and a dozen headers;
#   - the AtCoder Library of tests/fixtures/ac-library (system headers):
#     twelve of its headers, as bench/ac_library_share.sh builds them
#     (target at most 0.75 warm).
# Prints both ratios of each case (wall and CPU time), the cache folder's
# size once per header set-up, and the submission's share of the library
# headers it replaces.
# Usage: bench/make_bench.sh [VELMO_BINARY] (default: build/release/src/velmo)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/release/src/velmo}")
. "$top/bench/clang_options.sh"
[[ -x $velmo ]] || { echo "no velmo binary at $velmo (build first or pass its path)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }
cplib=$top/tests/fixtures/cplib
cache=.velmo/preamble-cache

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
summary=$scratch/summary.txt

# A workspace with an active stream problem p: workspace NAME [INIT_OPTION...]
workspace() {
  local root=$scratch/$1
  shift
  mkdir -p "$root"
  (cd "$root" && "$velmo" init "$@" >/dev/null && "$velmo" problem p >/dev/null)
}

# Times make on the solution in p/p.cpp, cold and warm, against the baseline:
# measure ID WORKSPACE LABEL [share] (ID names the work files; with "share",
# also the submission's size against the library headers it replaces)
measure() {
  local id=$1 root=$scratch/$2 name=$3 share=${4:-}
  # The baseline parses what the builder concatenates: solution, main.cpp, library sources.
  cat "$root/p/p.cpp" "$root/p/main.cpp" $(find "$root/cpplib" -name '*.cpp') >"$scratch/$id.whole.cpp"
  local options
  read_clang_options "$velmo" "$root"
  (cd "$root" && "$velmo" make) || { echo "velmo make failed for $name" >&2; exit 1; }

  # One --prepare per command: the cold runs start without the cache; the
  # warm ones find the entry that the cold runs and their own warm-ups left.
  local make="cd $(printf '%q' "$root") && $(printf '%q' "$velmo") make"
  hyperfine --warmup 2 --runs 10 --export-json "$scratch/$id.json" \
    --prepare "rm -rf $(printf '%q' "$root/$cache")" --command-name "velmo make, cold ($name)" "$make" \
    --prepare true --command-name "velmo make, warm ($name)" "$make" \
    --prepare true --command-name "clang -fsyntax-only ($name)" \
    "clang++-16 -fsyntax-only $(printf '%q ' "${options[@]}") $scratch/$id.whole.cpp"

  local size_note=
  if [[ -n $share ]]; then
    # The library headers that the solution reaches, as g++ lists them, each once.
    local header_bytes size
    header_bytes=$(g++ -MM -MT x -I "$root/cpplib" "$root/p/p.cpp" | tr -d '\\' | tr ' ' '\n' |
      grep "^$root/cpplib/" | xargs realpath | sort -u | xargs cat | wc -c)
    size=$(wc -c <"$root/p/submission.cpp")
    size_note=$(python3 -c "import sys; s, h = map(int, sys.argv[1:]); print(f'   submission {s} / headers {h} bytes = {s / h:.3f}')" "$size" "$header_bytes")
  fi
  python3 - "$scratch/$id.json" "$name" >>"$summary" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
wall = [r["mean"] for r in results]
# CPU time as well: on a shared machine it varies less than wall time.
cpu = [r["user"] + r["system"] for r in results]
print(f"{sys.argv[2]:<30} velmo make / clang -fsyntax-only:"
      f" cold {wall[0] / wall[2]:.2f} (cpu {cpu[0] / cpu[2]:.2f}),"
      f" warm {wall[1] / wall[2]:.2f} (cpu {cpu[1] / cpu[2]:.2f})", end="")
PY
  echo "$size_note" >>"$summary"
}

# The cache folder's entries and size after the runs: cache_size WORKSPACE LABEL
cache_size() {
  local folder=$scratch/$1/$cache
  if [[ -d $folder ]]; then
    echo "cache folder ($2): $(find "$folder" -type f | wc -l) entries, $(du -sb "$folder" | cut -f1) bytes" >>"$summary"
  else
    echo "cache folder ($2): none" >>"$summary"
  fi
}

bits_solution() {
  local root=$scratch/$1
  cat >"$root/cpplib/dsu.h" <<'CPP'
#pragma once
#include <numeric>
#include <vector>
struct Dsu {
  std::vector<int> parent;
  explicit Dsu(int n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int find(int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); }
  void unite(int a, int b) { parent[find(a)] = find(b); }
};
CPP
  cat >"$root/p/p.cpp" <<'CPP'
#include <bits/stdc++.h>
#include "dsu.h"
using namespace std;
void solve(istream& in, ostream& out) {
  int n, m;
  in >> n >> m;
  Dsu d(n);
  map<int, vector<int>> groups;
  while (m--) { int a, b; in >> a >> b; d.unite(a, b); }
  for (int i = 0; i < n; ++i) groups[d.find(i)].push_back(i);
  out << groups.size() << '\n';
}
CPP
}

workspace mingw
bits_solution mingw
measure bits-mingw mingw "bits/stdc++.h (mingw)"
cache_size mingw "mingw, bits/stdc++.h"

workspace system --cpp-use-system-headers
bits_solution system
measure bits-system system "bits/stdc++.h (system)"
cache_size system "system, bits/stdc++.h"

cp -r "$cplib/lib/." "$scratch/system/cpplib/"
for solution in three_features dozen; do
  cp "$cplib/$solution.cpp" "$scratch/system/p/p.cpp"
  measure "$solution" system "cplib $solution (system)" share
done

workspace atcoder --cpp-use-system-headers
cp -r "$top/tests/fixtures/ac-library/lib/." "$scratch/atcoder/cpplib/"
cp "$top/tests/fixtures/ac-library/dozen.cpp" "$scratch/atcoder/p/p.cpp"
measure ac-dozen atcoder "AtCoder dozen (system)" share

echo
cat "$summary"
