#!/usr/bin/env bash
# Cost of `velmo make` for a cpp problem whose solution includes
# <bits/stdc++.h> and a library header, against clang++-16 -fsyntax-only of
# the same sources with the workspace's own clang options; prints the ratio
# for both header set-ups (plain init and init --cpp-use-system-headers).
# Usage: bench/make_bench.sh [VELMO_BINARY]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
velmo=$(realpath "${1:-$top/build/dev/src/velmo}")
[[ -x $velmo ]] || { echo "no velmo binary at $velmo (build first or pass its path)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bench_setup() {
  local name=$1 root=$scratch/$1
  shift
  mkdir -p "$root"
  (cd "$root" && "$velmo" init "$@" >/dev/null && "$velmo" problem p >/dev/null)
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
  # The baseline parses what the builder concatenates: solution, main.cpp, library sources.
  cat "$root/p/p.cpp" "$root/p/main.cpp" "$root"/cpplib/*.cpp >"$root/whole.cpp"
  local options=()
  while IFS= read -r option; do
    option=$(sed 's/^[[:space:]]*//;s/[[:space:]]*$//' <<<"$option")
    options+=("$option")
  done < <(cd "$root" && "$velmo" getopt cpp clang_options | tr ',' '\n' | sed '/^[[:space:]]*$/d')
  (cd "$root" && "$velmo" make) || { echo "velmo make failed in $name" >&2; exit 1; }

  hyperfine --warmup 2 --runs 10 --export-json "$scratch/$name.json" \
    --command-name "velmo make ($name)" "cd $root && $velmo make" \
    --command-name "clang -fsyntax-only ($name)" \
    "clang++-16 -fsyntax-only $(printf '%q ' "${options[@]}") $root/whole.cpp"
  python3 - "$scratch/$name.json" "$name" <<'PY'
import json, sys
means = [r["mean"] for r in json.load(open(sys.argv[1]))["results"]]
print(f"velmo make / clang -fsyntax-only ({sys.argv[2]}): {means[0] / means[1]:.2f}")
PY
}

bench_setup mingw
bench_setup system --cpp-use-system-headers
